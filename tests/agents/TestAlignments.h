// Real alignments for the tests that need hostility: alignments made in
// order, hostile where a test says so through their relations, installed
// as g_AlignmentManager while the object lives.
#pragma once

#include "agents/AlignmentManager.h"

#include <initializer_list>

class TTestAlignments {
public:
    TTestAlignments() : m_previous(g_AlignmentManager) { g_AlignmentManager = &m_manager; }
    ~TTestAlignments() { g_AlignmentManager = m_previous; }
    TTestAlignments(const TTestAlignments&) = delete;
    TTestAlignments& operator=(const TTestAlignments&) = delete;

    // A new alignment; its id, as agents hold it.
    int32_t Add(const char* name) { return m_manager.NewAlignment(name)->Id; }
    // `a` takes `b` for an enemy; `b` keeps its own view of `a`.
    void Hostile(int32_t a, int32_t b)
    {
        m_manager.SetRelation(m_manager.FindAlignmentById(a), m_manager.FindAlignmentById(b), 0);
    }
    // Every two alignments of the list are enemies of each other.
    void AllHostile(std::initializer_list<int32_t> ids)
    {
        for (int32_t a : ids)
            for (int32_t b : ids)
                if (a != b)
                    Hostile(a, b);
    }
    CAlignmentManager& Manager() { return m_manager; }

private:
    CAlignmentManager m_manager;
    CAlignmentManager* m_previous;
};
