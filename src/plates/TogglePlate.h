// The two-view plate of the character status windows: view 0 the shield
// plate, view 1 a two-form plate of the status pages. Up to three exist,
// linked as siblings so that two never show the same inner page; each
// remembers its position under the view it shows.
#pragma once

#include "plates/TwoFormPlate.h"

// The name every toggle plate bears.
constexpr char kTogglePlateName[] = "KELTARONTogglePlate";

class CTogglePlate : public CTwoFormPlate {
public:
    // Names itself and links itself to the first two toggle plates found.
    CTogglePlate(CPlate* plate0, CPlate* plate1, const char* file0, const char* name0, const char* file1,
                 const char* name1, int index);
    // Unlinks itself and, while a layer holds it, stores its position under
    // key 1 = 3 (view 0), 4 (view 1, inner view 0) or 6 (inner view 1).
    ~CTogglePlate() override;

    int MouseMove(int x, int y) override;
    int MouseDown(int button, int x, int y) override;
    int MouseUp(int button, int held, int x, int y) override;
    int KeyDown(int virtualKey, int modifiers) override;
    int Char(int character, intptr_t lParam) override;
    int KeyUp(int virtualKey, int modifiers) override;

    // Flips the view; on view 1 with the first sibling on view 1 too, the
    // inner page becomes the opposite of the sibling's.
    static void SwitchWithSibling(void* plate, int32_t, intptr_t);
    CTogglePlate* Sibling(int index) const { return m_siblings[index ? 1 : 0]; }
    // The key 1 its position is stored under now.
    int PositionKey() const;

protected:
    int DepthStep() const override { return 1; }
    bool ButtonsTakeInput() const override { return false; }

private:
    template <class Event>
    int PassOn(Event&& event);
    void Unlink(CTogglePlate* other);

    CTogglePlate* m_siblings[2] = {};
};
