/*
 * Lets the user build the wall types in g_EdgeRules by keyboard and mouse: create and delete
 * types, add elements to them and set each element's kind and side. A click chooses an object type
 * as the picture-list object, and in element editing a key turns that object into an element of
 * the current wall type. m_mode decides how OnKey reads a key and which lines OnFrame prints. The
 * selection is a pair of indices, m_wallType and m_element, where -1 means none; the element index
 * has meaning just within the current type, so it is reset when the type changes.
 */
#include "editor/WallEditor.h"

#include "core/ShellState.h"
#include "editor/EdgeRules.h"
#include "editor/EditorMapView.h"
#include "editor/MetaObject.h"
#include "editor/StateBar.h"
#include "graphics/ScreenText.h"
#include "platform/win32/WinUser.h"

#include <cstring>

namespace {

constexpr int32_t kPickerTypeY = 10;
constexpr int32_t kPickerElementY = 30;
constexpr int32_t kPickerPictureY = 50;
// One line of the screen font and a gap above the state bar.
constexpr int32_t kPickerNameLine = 16;
constexpr int32_t kPickerNameGap = 4;
constexpr int32_t kPickerImageY = 400;
constexpr int32_t kPickerElementImageX = 200;
constexpr int32_t kPickerPictureImageX = 400;

// By element type and side; EDGE elements get no line.
const char* const kPickerElementLines[4][2] = {
    {"Current wallelement = %d(%d) normal outside", "Current wallelement = %d(%d) normal inside"},
    {"Current wallelement = %d(%d) window outside", "Current wallelement = %d(%d) window inside"},
    {"Current wallelement = %d(%d) door outside", "Current wallelement = %d(%d) door inside"},
    {"Current wallelement = %d(%d) special outside", "Current wallelement = %d(%d) special inside"},
};

// Gives -1 when there is no list or no such meta object.
int32_t PickerFirstType(int32_t meta)
{
    const CMetaObject* object = g_MetaObjectList ? g_MetaObjectList->GetMetaObject(meta) : nullptr;
    return object ? object->GetFirstType() : -1;
}

// The meta object built on the object type: the first WALL meta object
// whose first part is of that type, else the first of any kind; -1 none.
int32_t PickerMetaOfType(int32_t type)
{
    int32_t found = -1;
    // A negative type skips the loop and gives -1.
    for (int32_t m = 0; g_MetaObjectList && type >= 0 && m < g_MetaObjectList->GetCount(); ++m) {
        const CMetaObject* object = g_MetaObjectList->GetMetaObject(m);
        if (!object || object->GetFirstType() != type)
            continue;
        if (object->kind == kMetaWall)
            return m;
        if (found == -1)
            found = m;
    }
    return found;
}

} // namespace

// The module is made with new and no pointer to it is kept here, so the caller takes it over.
CEditorModule* MakeWallElementPicker(CEditorMapView* view)
{
    return new CWallElementPicker(view);
}

CWallElementPicker::CWallElementPicker(CEditorMapView* view) : CEditorModule(view)
{
    if (m_view)
        m_view->SetModeText("%s", "wall type editing mode");
}

CWallElementPicker::~CWallElementPicker() = default;

// The two element modes are refused while no wall type is selected, since they work on its
// elements. Naming starts from an empty name.
void CWallElementPicker::SetMode(int32_t mode)
{
    if ((mode == kEditElements || mode == kViewElements) && m_wallType < 0)
        return;
    if (mode == kNaming)
        m_name[0] = 0;
    m_mode = mode;
}

void CWallElementPicker::OnMouse(const EditorMouseRecord& mouse)
{
    CEditorModule::OnMouse(mouse);
    // A click on an object makes its type the picture-list object.
    if (!mouse.leftPressed)
        return;
    // Emptied first, so a click on nothing can be told from the previous pick. Such a click leaves
    // the picture-list object as it was.
    m_pickedObject = nullptr;
    PickObjectAtCursor();
    if (m_pickedObject)
        m_pictureObject = m_pickedObject->parent;
}

// Steps round in a circle. With three elements, 2 goes forward to 0 and 0 goes back to 2; from -1,
// no selection, forward gives 0 and back gives 2.
void CWallElementPicker::StepElement(int direction)
{
    const int32_t count = g_EdgeRules.GetElementCount(m_wallType);
    if (count <= 0)
        return;
    if (direction > 0)
        m_element = m_element + 1 >= count ? 0 : m_element + 1;
    else
        m_element = m_element - 1 < 0 ? count - 1 : m_element - 1;
}

// Keys go to the base module first and then to the current mode. The result is true on each path,
// also for keys that the mode ignores.
bool CWallElementPicker::OnKey(const EditorKeyRecord& key)
{
    if (CEditorModule::OnKey(key))
        return true;
    // The frame's key went down since the last frame; a played key is not
    // held yet when the frame reads it.
    if (!key.key)
        return true;
    const int k = key.key;
    switch (m_mode) {
    case kSelectType: {
        const int32_t count = g_EdgeRules.GetCount();
        if (k == 'N') {
            SetMode(kNaming);
        } else if (k == 'E') {
            SetMode(kEditElements);
        } else if (k == 'S') {
            SetMode(kViewElements);
        } else if (k == 'D' && m_wallType >= 0) {
            g_EdgeRules.RemoveWallType(m_wallType);
            // Deleting the last of three types moves the selection from 2 to 1; deleting the sole
            // type leaves -1, which means none.
            if (m_wallType >= g_EdgeRules.GetCount())
                m_wallType = g_EdgeRules.GetCount() - 1;
            m_element = -1;
        } else if (k == VK_ADD && count > 0) {
            m_wallType = m_wallType + 1 >= count ? 0 : m_wallType + 1;
            m_element = -1;
        } else if (k == VK_SUBTRACT && count > 0) {
            m_wallType = m_wallType - 1 < 0 ? count - 1 : m_wallType - 1;
            m_element = -1;
        }
        break;
    }
    case kNaming:
        if (k == VK_RETURN) {
            // A negative result means the type was not added. The old selection then stays, and
            // naming ends either way.
            const int32_t t = g_EdgeRules.AppendWallType(m_name);
            if (t >= 0) {
                m_wallType = t;
                m_element = -1;
            }
            m_mode = kSelectType;
        } else if (k >= ' ' && k < 0x7F) {
            const size_t length = std::strlen(m_name);
            // Longer names are cut.
            if (length < kNameLimit) {
                // Letters arrive as capital key codes, so without shift they are made small: 'A',
                // 65, becomes 'a', 97. The zero written after the character means m_name needs
                // room for kNameLimit + 1 characters.
                m_name[length] = char(key.shift || k < 'A' || k > 'Z' ? k : k - 'A' + 'a');
                m_name[length + 1] = 0;
            }
        }
        break;
    case kEditElements:
        if (k >= '#' && k <= 'W')
            ElementKey(k);
        break;
    case kViewElements:
        // The codes of '#' and '$', 0x23 and 0x24, are also the values of VK_END and VK_HOME.
        if (k == '#' || k == '$')
            StepElement(k == '#' ? 1 : -1);
        else if (k == 'S')
            m_mode = kSelectType;
        break;
    default: break;
    }
    return true;
}

// Handles one key of element editing. Keys that change an element need a valid index, which is
// tested once at the top; stepping and adding work without a selection.
void CWallElementPicker::ElementKey(int k)
{
    const bool element = m_element >= 0 && m_element < g_EdgeRules.GetElementCount(m_wallType);
    switch (k) {
    case '#': StepElement(1); break;
    case '$': StepElement(-1); break;
    case 'A': {
        if (m_pictureObject < 0)
            break;
        // The edge rules hold meta objects: the element is the one built on
        // the picture-list object.
        const int32_t meta = PickerMetaOfType(m_pictureObject);
        if (meta < 0) {
            if (m_view)
                m_view->ShowMessage("Object %d is part of no meta object", int(m_pictureObject));
            break;
        }
        const ImageCube cube = GetObjectImageCube(m_pictureObject);
        // Cube sizes are stored plus one. The wall editor passes the same sum to FindElement when
        // it looks for a counterpart, so both places must change together.
        g_EdgeRules.AddElement(m_wallType, meta, cube.width + 1, cube.depth + 1);
        break;
    }
    case 'N':
    case 'W':
    case 'D':
    case 'C':
        if (element)
            g_EdgeRules.SetElementType(m_wallType, m_element,
                                       k == 'N' ? kWallNormal : k == 'W' ? kWallWindow : k == 'D' ? kWallDoor
                                                                                               : kWallSpecial);
        break;
    case 'I':
    case 'O':
        if (element)
            g_EdgeRules.SetElementInside(m_wallType, m_element, k == 'I');
        break;
    case 'R':
        if (element) {
            g_EdgeRules.RemoveElement(m_wallType, m_element);
            const int32_t count = g_EdgeRules.GetElementCount(m_wallType);
            // Removing the last element in the list moves the selection to the one before it, or
            // to -1 when the list is now empty.
            if (m_element >= count)
                m_element = count - 1;
        }
        break;
    case 'E': m_mode = kSelectType; break;
    default: break;
    }
}

// The prompt's top lies 20 above the state bar, 16 for the line and 4 for the gap, and follows the
// screen height.
int32_t CWallElementPicker::NamePromptY()
{
    return g_ScreenHeight - CStateBar::kHeight - kPickerNameGap - kPickerNameLine;
}

void CWallElementPicker::OnFrame()
{
    if (!m_view)
        return;
    m_view->DrawFloor();
    m_view->DrawPlates();
    m_view->DrawCursor();
    // The objects stay in view: a click on one chooses the picture-list object.
    m_view->DrawObjects();
    const char* name = g_EdgeRules.GetName(m_wallType);
    if (m_wallType >= 0 && name)
        ScreenPrintfAt(0, kPickerTypeY, 0, "Current walltype = %s(%d) (%dx%d)", name, m_wallType,
                       g_EdgeRules.GetMinWidth(m_wallType), g_EdgeRules.GetMinDepth(m_wallType));
    const bool element = m_element >= 0 && m_element < g_EdgeRules.GetElementCount(m_wallType);
    // Stays -1 without a valid element; the branches below print or draw it when element is true.
    const int32_t first = element ? PickerFirstType(g_EdgeRules.GetElementMeta(m_wallType, m_element)) : -1;
    switch (m_mode) {
    case kNaming:
        ScreenPrintfAt(0, NamePromptY(), 0, "Name of the wall: %s_", m_name);
        break;
    case kEditElements: {
        if (!element) {
            ScreenPrintfAt(0, kPickerElementY, 0, "%s", "Current wallelement = none selected");
        } else {
            const int32_t type = g_EdgeRules.GetElementType(m_wallType, m_element);
            // The test also keeps type within the four rows of kPickerElementLines, whose order
            // must follow the values from kWallNormal to kWallSpecial. The picture is drawn for
            // other types as well.
            if (type >= kWallNormal && type <= kWallSpecial)
                ScreenPrintfAt(0, kPickerElementY, 0, kPickerElementLines[type][g_EdgeRules.IsElementInside(m_wallType, m_element) ? 1 : 0],
                               m_element, first);
            m_view->DrawObjectImage(kPickerElementImageX, kPickerImageY, 0, first, kViewWhite);
        }
        if (m_pictureObject < 0) {
            ScreenPrintfAt(0, kPickerPictureY, 0, "%s", "Current piclist object = none selected");
        } else {
            ScreenPrintfAt(0, kPickerPictureY, 0, "Current piclist object = %d", m_pictureObject);
            m_view->DrawObjectImage(kPickerPictureImageX, kPickerImageY, 0, m_pictureObject, kViewWhite);
        }
        break;
    }
    case kViewElements:
        if (!element) {
            ScreenPrintfAt(0, kPickerElementY, 0, "%s", "no wall-element selected");
        } else {
            ScreenPrintfAt(0, kPickerElementY, 0, "Current wallelement = %d(%d)", m_element, first);
            m_view->DrawObjectImage(kPickerElementImageX, kPickerImageY, 0, first, kViewWhite);
        }
        break;
    default: break;
    }
}
