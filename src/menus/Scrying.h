// The scrying picture of a full-screen monologue: while it is open the
// monologue frame runs and draws its reveal.
#pragma once

class CScrying {
public:
    virtual ~CScrying() = default;

    virtual void Draw() {}

    bool IsOpen() const { return m_open; }
    void Open() { m_open = true; }
    void Close() { m_open = false; }

private:
    bool m_open = false;
};

extern CScrying* g_Scrying;
