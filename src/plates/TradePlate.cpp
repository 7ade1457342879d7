/*
 * Runs barter between a hero and a merchant over four boxes: what the hero keeps and offers, then
 * what the merchant offers and keeps. Each box pairs a filtered view of one inventory with a
 * control that draws, prices and hovers its rows; a click changes an item's state, which moves it
 * between the two boxes of its side. In the repair and identify modes a click instead fills
 * g_TradePayment and opens a question, whose Yes callback takes the gold and changes the item. The
 * plate owns the boxes and layouts, holds references to both inventories and hides some layers
 * while it exists.
 */
#include "plates/TradePlate.h"

#include "agents/Agent.h"
#include "agents/AgentInventory.h"
#include "agents/AgentManager.h"
#include "core/MessageManager.h"
#include "core/StoryEvents.h"
#include "core/TextUtils.h"
#include "core/Translator.h"
#include "effects/EffectGlow.h"
#include "graphics/Font.h"
#include "graphics/Sprite.h"
#include "graphics/SpriteBlit.h"
#include "graphics/SpriteShape.h"
#include "graphics/VorskedBinding.h"
#include "gui/BMAnimationControl.h"
#include "gui/BMGui.h"
#include "gui/BMLookPictures.h"
#include "gui/BMSurface.h"
#include "gui/BmgLayout.h"
#include "objects/Inventory.h"
#include "objects/InventoryManager.h"
#include "objects/ItemLinkManager.h"
#include "objects/ItemStatistic.h"
#include "objects/ObjectManager.h"
#include "plates/ExtendedTooltip.h"
#include "plates/InventoryMouse.h"
#include "plates/InventoryView.h"
#include "plates/MessagePlate.h"
#include "plates/PlateManager.h"
#include "plates/SplitPlate.h"
#include "rules/SkillSet.h"
#include "world/PropertyLists.h"

#include <algorithm>
#include <cstdio>

// The one pending payment. The plate's constructor sets payer and receiver, ClickEntry the item
// and the price, and PayForItem reads it all once the question is answered with Yes.
TTradePayment g_TradePayment;

namespace {

constexpr char kTradeLayout[] = "tradepl.bmg";
constexpr int32_t kTradeImageList = 8;
constexpr int32_t kTradeBackground = 5;
constexpr int32_t kTradeBoxPictures[kTradeBoxCount] = {88, 89, 90, 91};
constexpr int32_t kTradeBoxX[kTradeBoxCount] = {13, 121, 229, 337};
constexpr int32_t kTradeBoxY[kTradeBoxCount] = {105, 76, 76, 105};
// Kept (0) or offered (1) per box.
constexpr int32_t kTradeBoxState[kTradeBoxCount] = {0, 1, 1, 0};
// The hero's picture button, the merchant's one after it.
constexpr int32_t kTradeHeroPictureObject = 2;
constexpr int32_t kTradeTotalFont = 21;
constexpr int32_t kTradeTotalRise = 24;
constexpr int32_t kTradeRowGap = 20;
constexpr int32_t kTradeLabelRise = 6;
constexpr int32_t kTradeGlowKey = 303;
constexpr int32_t kTradeMessageWidth = 250;
constexpr int32_t kTradeWarningWidth = 320;
constexpr int32_t kHiddenLayers[3] = {0, 1, 4};
constexpr int32_t kHiddenBits[3] = {1, 2, 4};
// A repair factor up to this counts as free, so TradeRepairCost gives 0 for it.
constexpr float kFreeRepair = 0.01f;

const char* TradeText(int32_t id, const char* fallback)
{
    const char* text = g_Translator.GetText(kTradeTextGroup, id);
    return text && *text ? text : fallback;
}

// Null unless more than n fonts are built, so callers must cope without a font.
CFont* GuiFont(int32_t n)
{
    return g_BMGui && g_BMGui->BuiltFontCount() > n ? g_BMGui->GetFont(n) : nullptr;
}

// Attaches an inventory first if the agent has none yet, then reads the agent's list and index, so
// the order matters. The result comes from GetInventory and is given back with ReleaseInventory in
// the plate's destructor. Null when the agent, the list or its manager is missing.
TInventory* InventoryOfAgent(int32_t index)
{
    CAgent* agent = AgentAt(index);
    if (!agent)
        return nullptr;
    if (agent->Inventory < 0)
        CAgentInventory().Attach(index);
    const int32_t list = agent->InventoryList;
    TInventoryManager* manager = list >= 0 && list < kInventoryListCount ? g_InventoryManagers[list] : nullptr;
    return manager && agent->Inventory >= 0 ? manager->GetInventory(agent->Inventory) : nullptr;
}

CItemStatistic* StatisticOf(TInventoryItem& item)
{
    return HasSemantic(item.semantics, kSemItemStatistic) ? g_ItemLinkManager.GetStatistic(item.semantics, false)
                                                          : nullptr;
}

int32_t SemanticOr(const ObjectSemantics& semantics, int bit, int32_t absent)
{
    return HasSemantic(semantics, bit) ? GetObjectSemantic(semantics, bit) : absent;
}

// With a null `yes` the box has only the No button and serves as a plain notice. The callback is
// given no plate, which is why the payment details travel in g_TradePayment.
void OpenMessage(int32_t width, const char* text, TBMCallback yes)
{
    if (!g_PlateManager)
        return;
    auto* box = new CMessagePlate(width, text, GuiFont(kTradeTotalFont));
    if (yes)
        box->SetButton(kMessageYes, yes, nullptr);
    box->SetButton(kMessageNo, nullptr, nullptr);
    box->Layout();
    g_PlateManager->AddPlate(kMessagePlateLayer, box, 0, 0, 0);
}

void TradeAccept(void* plate, int32_t, intptr_t)
{
    auto* trade = static_cast<CTradePlate*>(plate);
    if (trade->Accept())
        trade->Close();
}

void TradeClose(void* plate, int32_t, intptr_t)
{
    static_cast<CTradePlate*>(plate)->Close();
}

void TradeEvaluate(void* plate, int32_t, intptr_t)
{
    static_cast<CTradePlate*>(plate)->Evaluate();
}

void TradeSwitchMode(void* plate, int32_t, intptr_t mode)
{
    static_cast<CTradePlate*>(plate)->SetMode(int32_t(mode));
}

// The flag picks which side is named first and is also passed on as the last argument: callback 30
// puts the hero first with 0, callback 31 the merchant first with 1.
void TradeBalance(void* plate, int32_t, intptr_t merchantFirst)
{
    auto* trade = static_cast<CTradePlate*>(plate);
    if (!g_MessageManager)
        return;
    if (merchantFirst)
        g_MessageManager->TradeItems(trade->Merchant(), trade->Hero(), 1);
    else
        g_MessageManager->TradeItems(trade->Hero(), trade->Merchant(), 0);
}

const TSprite* GuiPicture(int32_t block)
{
    int32_t x = 0, y = 0;
    return block >= 0 ? LookPictureSprite(kLookImage, block, 0, kTradeImageList, &x, &y) : nullptr;
}

void BlitInto(uint16_t* pixels, int32_t width, int32_t height, const TSprite* sprite, int32_t x, int32_t y)
{
    if (pixels && sprite && width > 0 && height > 0)
        BlitSprite16(pixels, sprite, width, height, x, y, 0);
}

} // namespace

// ------------------------------------------------------------- the rules

int32_t TradePrice(int32_t value, float factor)
{
    // Fractions are cut off: 25 at factor 1.5 gives 37. Values of 1 and below are not scaled, so a
    // low factor cannot turn a value of 1 into 0, which would hide the item from its box.
    return value <= 1 ? value : int32_t(float(value) * factor);
}

// A relative price of 0 counts as unset and becomes 1. The skill level picks a percentage in steps
// of 20 levels, which lowers the sell factor and raises the buy factor, neither passing 1. At
// level 45 entry 2 is used; if it holds 10, a sell factor of 1.3 becomes 1.2 and a buy factor of
// 0.5 becomes 0.6.
void TradeFactors(float relativeSell, float relativeBuy, int32_t level, const int32_t* differences, int32_t count,
                  float* sell, float* buy)
{
    *sell = relativeSell == 0.0f ? 1.0f : relativeSell;
    *buy = relativeBuy == 0.0f ? 1.0f : relativeBuy;
    // A level of -1 stands for a skill not learnt; the relative prices then stay as they are,
    // without the limit at 1.
    if (level < 0 || !differences || count <= 0)
        return;
    // The last entry serves for higher levels when the list has fewer than five.
    const int32_t entry = std::min(std::clamp(level, 0, 99) / 20, count - 1);
    const float d = float(differences[entry]) * 0.01f;
    *sell = *sell - d > 1.0f ? *sell - d : 1.0f;
    *buy = *buy + d < 1.0f ? *buy + d : 1.0f;
}

// The hero may give up to 5 percent more than he gets, rounded down: for 100 he may give 105 but
// not 106, and for 19 no more than 19. The 64-bit value keeps the multiplication from overflowing.
bool TradeOfferBalanced(int32_t heroGets, int32_t heroGives)
{
    const int64_t gets = heroGets;
    return !(gets + gets * 5 / 100 < heroGives);
}

std::string TradePriceQuestion(const char* format, int32_t price)
{
    const int32_t values[1] = {price};
    return FormatIntegers(format, values);
}

// The full price is scaled by the share of durability lost. A full value of 1000, one piece,
// factor 0.5 and durability 30 of 40 give 500 * 10 / 40 = 125. A maximum of 0 or less returns
// early, before it could be divided by.
int32_t TradeRepairCost(int32_t fullValue, int32_t amount, float factor, int32_t durability, int32_t maximum)
{
    if (factor <= kFreeRepair || maximum <= 0)
        return 0;
    const int64_t full = int64_t(float(fullValue) * float(amount) * factor);
    return int32_t(full * (maximum - durability) / maximum);
}

// ---------------------------------------------------------------- boxes

CTradeItemsControl::CTradeItemsControl(CTradePlate* plate, CTradeInventoryView* view, int32_t box, float factor)
    : m_plate(plate), m_view(view), m_box(box), m_merchantSide(box >= 2), m_factor(factor)
{
}

// The glow effect and the tooltip are registered outside the control, the tooltip under its
// address, so both must go before it does.
CTradeItemsControl::~CTradeItemsControl()
{
    RemoveGlow();
    ExtendedTooltip()->Clear(this);
}

// The effect is found again by the entry it was added under, so m_glowEntry must still hold that
// entry here and is reset only afterwards.
void CTradeItemsControl::RemoveGlow()
{
    if (m_glow && g_EffectProcessor)
        g_EffectProcessor->RemoveEffect(kTradeGlowKey, m_glowEntry, m_box, 0, m_glow.Get());
    m_glow = nullptr;
    m_glowEntry = -1;
}

bool CTradeItemsControl::Inside(int x, int y) const
{
    return x >= 0 && y >= 0 && x < m_width && y < m_height;
}

int32_t CTradeItemsControl::Price(int32_t entry) const
{
    return TradePrice(m_view->EntryValue(entry), m_factor);
}

// Gives inventory entry indexes, not row numbers. Entries the view does not yield, empty ones and
// those priced 0 are left out. Drawing and Total both use this list, so the sum matches the rows
// on show.
std::vector<int32_t> CTradeItemsControl::Shown() const
{
    std::vector<int32_t> shown;
    const int32_t count = m_view->GetCount();
    for (int32_t i = 0; i < count; ++i) {
        const TSprite* picture = nullptr;
        int32_t x = 0, y = 0, category = 0, amount = 0;
        if (m_view->GetItem(i, &picture, &x, &y, &category, &amount) && amount > 0 && Price(i) != 0)
            shown.push_back(i);
    }
    return shown;
}

int32_t CTradeItemsControl::Total() const
{
    // Big stacks must not wrap the sum.
    int64_t total = 0;
    // The price is rounded per piece before it is multiplied: three pieces of value 25 at factor
    // 1.5 count 3 * 37 = 111, not 112. This agrees with the price on the row's label.
    for (int32_t entry : Shown())
        total += int64_t(Price(entry)) * m_view->Inventory()->Item(entry).GetAmount();
    return int32_t(std::clamp<int64_t>(total, INT32_MIN, INT32_MAX));
}

int32_t CTradeItemsControl::LabelFont(int32_t entry) const
{
    TInventoryItem& item = m_view->Inventory()->Item(entry);
    CItemStatistic* statistic = StatisticOf(item);
    const int32_t mode = m_plate->Mode();
    // In the repair and identify modes font 9 marks items with nothing to do, and 14 or 19 those
    // that can be repaired or identified.
    if (mode == kTradeModeRepair)
        return statistic && statistic->currentShape < statistic->maxShape ? 14 : 9;
    if (mode == kTradeModeIdentify)
        return statistic && !statistic->identified ? 19 : 9;
    // Worn items are offered as any other, their price in a font of its own.
    return item.slot != -1 ? 34 : 4;
}

// Returns at once while the same entry stays hovered, so the tooltip and glow are not rebuilt on
// every draw. On a change the old glow is removed before the new one is made. Entry -1 means
// nothing is hovered and clears the tooltip.
void CTradeItemsControl::Hover(int32_t entry, const TSprite* picture)
{
    if (entry == m_hovered)
        return;
    RemoveGlow();
    m_hovered = entry;
    if (entry < 0) {
        ExtendedTooltip()->Clear(this);
        return;
    }
    char text[1024];
    m_view->Describe(entry, text, int32_t(sizeof text));
    ExtendedTooltip()->SetText(this, text);
    if (g_EffectProcessor && picture) {
        const TGlowParameters parameters = ItemHoverGlow();
        auto* glow = new CEffectGlow;
        glow->Init(picture, 0, 0, -1, 1, &parameters);
        m_glow = glow;
        m_glowEntry = entry;
        g_EffectProcessor->AddEffect(glow, kTradeGlowKey, entry, m_box, 0);
    }
}

// Lays out the rows and finds the hovered one in the same pass, by testing the last pointer
// position against each row. MouseMove therefore only stores the position, and hover follows at
// the next draw, also when rows shift under a resting pointer.
void CTradeItemsControl::DrawToSurface(CBMSurface* surface, int x, int y, int)
{
    const int32_t mode = m_plate->Mode();
    // The control reaches from its origin to the box's right edge and down
    // over its rows; only a pointer inside it hovers.
    m_width = std::max(1, surface->width - x);
    // Stays 0 when the merchant's boxes are not drawn in the other modes, so Inside fails for
    // every point there.
    m_height = 0;
    if (m_merchantSide && mode != kTradeModeTrade) {
        Hover(-1, nullptr);
        return;
    }
    const int width = surface->right - surface->left;
    const int height = surface->bottom - surface->top;
    uint16_t* origin = surface->ClipOrigin();
    // The pitch is in bytes and a pixel takes two, so this is the number of pixels to skip at the
    // end of each clipped row.
    const int extra = surface->pitch / 2 - width;
    int32_t rowY = 0;
    int32_t hovered = -1;
    const TSprite* hoveredPicture = nullptr;
    for (int32_t entry : Shown()) {
        const TSprite* picture = nullptr;
        int32_t ix = 0, iy = 0, category = 0, amount = 0;
        m_view->GetItem(entry, &picture, &ix, &iy, &category, &amount);
        const int32_t left = (surface->width - picture->width) / 2;
        const TSprite* shown = picture;
        if (entry == m_hovered && m_glow && g_EffectProcessor)
            if (const TSprite* glowing =
                    g_EffectProcessor->Apply(const_cast<TSprite*>(picture), kTradeGlowKey, entry, m_box, 0))
                shown = glowing;
        if (width > 0 && height > 0)
            BlitSprite16(origin, shown, width, height, x + left - surface->left, y + rowY - surface->top, extra);
        const int32_t font = LabelFont(entry);
        char label[48];
        // A stack shows its amount and the price of one piece, as in "3 x 37"; a single item shows
        // the price alone.
        if (amount < 2)
            std::snprintf(label, sizeof label, "%d", Price(entry));
        else
            std::snprintf(label, sizeof label, "%d x %d", amount, Price(entry));
        if (CFont* f = GuiFont(font); f && width > 0 && height > 0) {
            const char* end = nullptr;
            const int textWidth = f->BreakLine(label, 10000, &end, nullptr);
            f->PrintfToSurface(origin, width, height, extra, x + (surface->width - textWidth) / 2 - surface->left,
                               y + rowY + picture->height - kTradeLabelRise - surface->top, "%s", label);
        }
        // The row reaches over the full width of the control, not just the picture. The gap of 20
        // below it belongs to no row.
        if (m_lastX >= 0 && m_lastX < m_width && m_lastY >= rowY && m_lastY < rowY + picture->height) {
            hovered = entry;
            hoveredPicture = picture;
        }
        rowY += picture->height + kTradeRowGap;
    }
    m_height = rowY;
    // Called after the loop, because it may remove the glow that the rows were just drawn with. A
    // newly hovered entry glows from the next draw on.
    Hover(hovered, hoveredPicture);
}

int CTradeItemsControl::MouseMove(int x, int y)
{
    m_lastX = x;
    m_lastY = y;
    return -1;
}

// Answers 0 for a click it used and -1 otherwise, the value that ToForms reads as not taken. The
// hovered entry comes from the last draw, so the pointer is checked against the control once more.
int CTradeItemsControl::MouseUp(int button, int x, int y)
{
    if (button != 0 || m_hovered < 0 || !Inside(x, y))
        return -1;
    if (m_merchantSide && m_plate->Mode() != kTradeModeTrade)
        return -1;
    ClickEntry(m_hovered);
    return 0;
}

// In trade mode a single item changes sides between kept and offered, while a stack of two or more
// opens the split plate to ask for the amount. The other modes only prepare a payment and ask; the
// item itself is changed in TradeRepairPaid or TradeIdentifyPaid.
void CTradeItemsControl::ClickEntry(int32_t entry)
{
    TInventory* inventory = m_view->Inventory();
    if (!inventory || entry < 0 || entry >= inventory->EntryCount())
        return;
    TInventoryItem& item = inventory->Item(entry);
    const int32_t id = inventory->InventoryId();
    const int32_t mode = m_plate->Mode();
    if (mode == kTradeModeTrade) {
        const int32_t amount = item.GetAmount();
        if (amount >= 2) {
            AddSplitPlateAtCursor(OpenTradeSplitPlate(id, entry, item.objectType, amount));
            return;
        }
        const bool heroItem = inventory == m_plate->HeroInventory();
        // Copied before the state message goes out, so that the event code below does not depend
        // on the entry staying as it was.
        const ObjectSemantics semantics = item.semantics;
        if (g_MessageManager)
            g_MessageManager->SetItemState(InventoryListOf(inventory), id, m_view->Filter() == 0 ? 1 : 0, entry);
        const int32_t owner = SemanticOr(semantics, kSemProperty, 0);
        // Items from either of the hero's boxes that carry a non-zero property owner raise an
        // event naming the merchant and that owner. A story id is preferred; without one the item
        // statistic identifies the item.
        if (heroItem && HasSemantic(semantics, kSemProperty) && owner != 0) {
            const int32_t story = SemanticOr(semantics, kSemStoryId, -1);
            const int32_t value = SemanticOr(semantics, kSemValue, 0);
            if (story != -1)
                RaiseNpcEvent24(m_plate->Merchant(), owner, story, value);
            else if (HasSemantic(semantics, kSemItemStatistic))
                RaiseNpcEvent38(m_plate->Merchant(), owner, GetObjectSemantic(semantics, kSemItemStatistic),
                                value);
        }
        return;
    }
    if (!HasSemantic(item.semantics, kSemItemStatistic))
        return;
    CAgent* merchant = AgentAt(m_plate->Merchant());
    CItemStatistic* statistic = StatisticOf(item);
    // Noted before any question opens, since the Yes callbacks know the item only through these
    // fields.
    g_TradePayment.list = InventoryListOf(inventory);
    g_TradePayment.inventory = id;
    g_TradePayment.entry = entry;
    if (mode == kTradeModeRepair) {
        const float factor = merchant ? merchant->ClassValues.RepairCost : 0.0f;
        if (!statistic || statistic->currentShape >= statistic->maxShape) {
            OpenMessage(kTradeMessageWidth, TradeText(kTradeTextNothingToRepair, "Nothing to repair."), nullptr);
            return;
        }
        int32_t fullValue = 0;
        if (factor > kFreeRepair && g_ObjectManager) {
            // The item is valued as if whole: its shape is raised to the maximum for the one
            // GetItemValue call and put back straight after. TradeRepairCost then charges only the
            // missing share of that value.
            const int32_t kept = statistic->currentShape;
            statistic->currentShape = statistic->maxShape;
            fullValue = g_ObjectManager->GetItemValue(item.semantics);
            statistic->currentShape = kept;
        }
        g_TradePayment.price =
            TradeRepairCost(fullValue, item.GetAmount(), factor, statistic->currentShape, statistic->maxShape);
        const std::string text =
            TradePriceQuestion(TradeText(kTradeTextRepair, "Repair for %d gold?"), g_TradePayment.price);
        OpenMessage(kTradeMessageWidth, text.c_str(), TradeRepairPaid);
        return;
    }
    g_TradePayment.price = merchant ? merchant->ClassValues.IdentifyCost : 0;
    if (statistic && !statistic->identified) {
        const std::string text =
            TradePriceQuestion(TradeText(kTradeTextIdentify, "Identify for %d gold?"), g_TradePayment.price);
        OpenMessage(kTradeMessageWidth, text.c_str(), TradeIdentifyPaid);
    } else {
        OpenMessage(kTradeMessageWidth, TradeText(kTradeTextNothingToIdentify, "Nothing to identify."), nullptr);
    }
}

namespace {

// The item of the pending payment, with its inventory held until the end.
struct TPaidItem {
    TInventory* inventory = nullptr;
    TInventoryItem* item = nullptr;
    // Gives the inventory back on every way out of the payment callbacks, including those where
    // PayForItem fails after fetching it.
    ~TPaidItem()
    {
        if (inventory)
            ReleaseInventory(inventory, true);
    }
};

// Takes the gold first and only then looks up the item. True means that paid.item is set; the
// callers must not touch it otherwise. When the payer cannot pay, a notice with a single button
// opens.
bool PayForItem(TPaidItem& paid)
{
    if (!PayGold(g_TradePayment.payer, g_TradePayment.price, g_TradePayment.receiver)) {
        if (g_PlateManager) {
            auto* box = new CMessagePlate(kTradeMessageWidth, TradeText(kTradeTextNoGold, "Not enough gold."),
                                          GuiFont(kTradeTotalFont));
            box->SetButton(kMessageYes, nullptr, nullptr);
            box->Layout();
            g_PlateManager->AddPlate(kMessagePlateLayer, box, 0, 0, 0);
        }
        return false;
    }
    const int32_t list = g_TradePayment.list;
    TInventoryManager* manager = list >= 0 && list < kInventoryListCount ? g_InventoryManagers[list] : nullptr;
    if (!manager)
        return false;
    paid.inventory = manager->GetInventory(g_TradePayment.inventory & 0x3FFFFFFF);
    // The entry was noted when the question opened, so it is checked against the inventory as it
    // is now.
    if (g_TradePayment.entry < 0 || g_TradePayment.entry >= paid.inventory->EntryCount())
        return false;
    paid.item = &paid.inventory->Item(g_TradePayment.entry);
    paid.inventory->Changed();
    return true;
}

} // namespace

void TradeRepairPaid(void*, int32_t, intptr_t)
{
    TPaidItem paid;
    if (!PayForItem(paid))
        return;
    if (CItemStatistic* statistic = StatisticOf(*paid.item))
        statistic->currentShape = statistic->maxShape;
    g_AgentItemHooks.refreshEnergyIcons();
}

void TradeIdentifyPaid(void*, int32_t, intptr_t)
{
    TPaidItem paid;
    if (!PayForItem(paid))
        return;
    if (CItemStatistic* statistic = StatisticOf(*paid.item))
        statistic->identified = 1;
    // Only items with a story id report that they were identified.
    if (HasSemantic(paid.item->semantics, kSemStoryId))
        RaiseObjectIdentifiedEvent(GetObjectSemantic(paid.item->semantics, kSemStoryId));
}

// ----------------------------------------------------------------- plate

CTradePlate::CTradePlate(int32_t hero, int32_t merchant, int32_t repairOffered, int32_t identifyOffered,
                         int32_t tradeOffered)
    : m_hero(hero), m_merchant(merchant)
{
    // Sets up in an order that later steps need: inventories and price factors before the boxes,
    // whose controls take both, and box controls and callbacks before the layouts that are loaded
    // after them.
    m_offered[kTradeModeTrade] = tradeOffered;
    m_offered[kTradeModeRepair] = repairOffered;
    m_offered[kTradeModeIdentify] = identifyOffered;
    g_TradePayment.payer = hero;
    g_TradePayment.receiver = merchant;
    m_heroInventory = InventoryOfAgent(hero);
    m_merchantInventory = InventoryOfAgent(merchant);

    CAgent* seller = AgentAt(merchant);
    const CSkill* skill = g_SkillSet ? g_SkillSet->FindLearntSkill(kMerchantSkill) : nullptr;
    // Static, so the price differences are looked up once, when the first trade plate is made, and
    // shared by later ones.
    static int32_t differenceCount = 0;
    static const int32_t* differences = g_PropertyLists.GetPropertyList("MerchantPriceDifference", &differenceCount);
    TradeFactors(seller ? seller->ClassValues.RelativeSellPrice : 0.0f,
                 seller ? seller->ClassValues.RelativeBuyPrice : 0.0f, skill ? skill->level : -1, differences,
                 differenceCount, &m_sell, &m_buy);
    if (seller) {
        // The merchant's goods are identified and repaired before the views are first refreshed,
        // so the boxes open with them in that state.
        CAgentInventory holder;
        holder.Attach(merchant);
        holder.IdentifyAll();
        holder.RepairAll();
    }

    m_overlays[0].reset(LoadBmgObject(kTradeLayout, "Repair Overlay", 0));
    m_overlays[1].reset(LoadBmgObject(kTradeLayout, "Identify Overlay", 0));
    int32_t width = 0, height = 0;
    m_background = RequestLookPicture(kLookImage, kTradeBackground, kTradeImageList, &width, &height);
    m_width = width;
    m_height = height;
    for (int32_t b = 0; b < kTradeBoxCount; ++b) {
        TradeBox& box = m_boxes[b];
        box.x = kTradeBoxX[b];
        box.y = kTradeBoxY[b];
        box.picture = RequestLookPicture(kLookImage, kTradeBoxPictures[b], kTradeImageList, &box.width, &box.height);
        box.pixels.assign(size_t(std::max(box.width, 0)) * size_t(std::max(box.height, 0)), 0);
        if (box.width > 0 && box.height > 0)
            box.sprite = MakeRectShapeSprite(box.pixels.data(), box.width, box.height, 0);
        const bool merchantSide = b >= 2;
        box.view = std::make_unique<CTradeInventoryView>(merchantSide ? m_merchantInventory : m_heroInventory,
                                                         kTradeBoxState[b]);
        // The views hold their own references.
        if (TInventory* inventory = box.view->Inventory(); inventory && inventory->Manager())
            inventory->Manager()->GetInventory(inventory->Index());
        box.view->Refresh();
        // The merchant's goods are priced with the sell factor, the hero's with the buy factor.
        box.control = new CTradeItemsControl(this, box.view.get(), b, merchantSide ? m_sell : m_buy);
        // The control is registered as object 0 just for the load of its form and taken out again
        // afterwards, so each box's form meets its own control.
        if (g_BMGui)
            g_BMGui->RegisterObject(0, box.control);
        box.form.reset(LoadBmgObject(kTradeLayout, "Tradeplate Box", 0));
        if (g_BMGui)
            g_BMGui->RegisterObject(0, nullptr);
        if (!box.form) {
            // Without the form the box keeps its control itself.
            box.form.reset(box.control);
        }
    }
    // Callbacks 0 to 2 carry their own number as the mode to switch to.
    if (g_BMGui) {
        g_BMGui->RegisterCallback(20, TradeAccept, this, 0);
        g_BMGui->RegisterCallback(21, TradeClose, this, 0);
        for (int32_t mode = 0; mode < 3; ++mode)
            g_BMGui->RegisterCallback(mode, TradeSwitchMode, this, mode);
        g_BMGui->RegisterCallback(30, TradeBalance, this, 0);
        g_BMGui->RegisterCallback(31, TradeBalance, this, 1);
    }
    LoadTradeLayout();
    m_interfaces[kTradeModeTrade].reset(LoadBmgObject(kTradeLayout, "Tradeplate Trade Interface", 0));
    m_interfaces[kTradeModeRepair].reset(LoadBmgObject(kTradeLayout, "Tradeplate Repair Interface", 0));
    m_interfaces[kTradeModeIdentify].reset(LoadBmgObject(kTradeLayout, "Tradeplate Identify Interface", 0));
    // Only layers that are visible now are hidden and noted in m_hiddenLayers; the destructor
    // shows exactly these again and leaves alone those that were hidden before.
    for (int32_t i = 0; i < 3; ++i)
        if (g_PlateManager && g_PlateManager->IsLayerVisible(kHiddenLayers[i])) {
            g_PlateManager->SetLayerVisible(kHiddenLayers[i], 0);
            m_hiddenLayers |= kHiddenBits[i];
        }
    SetName(kTradePlateName);
    // Opens in the first mode offered, in the order trade, repair, identify, and in trade when
    // none is. Any mode but trade is announced with the same EndTrade message that SetMode sends.
    m_mode = tradeOffered         ? kTradeModeTrade
             : repairOffered      ? kTradeModeRepair
             : identifyOffered    ? kTradeModeIdentify
                                  : kTradeModeTrade;
    if (m_mode != kTradeModeTrade && g_MessageManager)
        g_MessageManager->EndTrade(m_mode, m_hero, m_merchant);
}

// Makes the two portrait buttons and registers them before the layout is loaded, so it can take
// them up. Looking each one up by name afterwards shows whether the layout holds it and so owns
// it; a button it does not hold is deleted here.
void CTradePlate::LoadTradeLayout()
{
    static constexpr const char* kPictureNames[2] = {"Trade Hero Picture", "Trade Merchant Picture"};
    CBMControl* pictures[2] = {CreateAgentIconButton(m_hero, true), CreateAgentIconButton(m_merchant, false)};
    for (int32_t i = 0; i < 2; ++i) {
        if (pictures[i])
            pictures[i]->SetName(kPictureNames[i]);
        if (g_BMGui)
            g_BMGui->RegisterObject(kTradeHeroPictureObject + i, pictures[i]);
    }
    m_layout.reset(LoadBmgObject(kTradeLayout, nullptr, 0));
    // A layout without a place for a picture leaves it to us.
    for (int32_t i = 0; i < 2; ++i) {
        if (g_BMGui)
            g_BMGui->RegisterObject(kTradeHeroPictureObject + i, nullptr);
        if (pictures[i] && (!m_layout || m_layout->MatchName(kPictureNames[i]) != pictures[i]))
            delete pictures[i];
    }
}

CTradePlate::~CTradePlate()
{
    RaiseGameEvent8(m_hero, m_merchant);
    for (int32_t i = 0; i < 3; ++i)
        if ((m_hiddenLayers & kHiddenBits[i]) && g_PlateManager)
            g_PlateManager->SetLayerVisible(kHiddenLayers[i], 1);
    if (m_background >= 0)
        ReleaseLookPicture(kLookImage, m_background, kTradeImageList);
    for (TradeBox& box : m_boxes) {
        if (box.picture >= 0)
            ReleaseLookPicture(kLookImage, box.picture, kTradeImageList);
        if (box.sprite) {
            ReleaseSpriteTexture(box.sprite, 0);
            FreeSprite(&box.sprite);
        }
        // The form goes before the view, because the control in it keeps a plain pointer to the
        // view.
        box.form.reset();
        box.view.reset();
    }
    // These are the plate's own references from the constructor, apart from those fetched for the
    // views.
    if (m_heroInventory)
        ReleaseInventory(m_heroInventory, false);
    if (m_merchantInventory)
        ReleaseInventory(m_merchantInventory, false);
}

void CTradePlate::SetMode(int32_t mode)
{
    // The mode is used as an index into m_interfaces, so values out of range must not get through.
    if (mode < kTradeModeTrade || mode > kTradeModeIdentify)
        return;
    if (mode == kTradeModeTrade && !m_offered[kTradeModeTrade])
        return;
    m_mode = mode;
    if (g_MessageManager)
        g_MessageManager->EndTrade(mode, m_hero, m_merchant);
}

int32_t CTradePlate::Accept()
{
    // Box 2 holds what the merchant offers and box 1 what the hero offers. If the hero gives too
    // much, a warning opens and its OK button runs Evaluate; otherwise Evaluate runs at once. Both
    // ways return 0, which leaves the plate open for now; a completed trade closes it through
    // FinishTrade.
    const int32_t gets = m_boxes[2].control->Total();
    const int32_t gives = m_boxes[1].control->Total();
    if (!TradeOfferBalanced(gets, gives)) {
        if (g_PlateManager) {
            auto* box = new CMessagePlate(kTradeWarningWidth,
                                          TradeText(kTradeTextUnbalanced, "You give more than you get. Go on?"),
                                          GuiFont(kTradeTotalFont));
            box->SetButton(kMessageCancel, nullptr, nullptr);
            box->SetButton(kMessageOk, TradeEvaluate, this);
            box->Layout();
            g_PlateManager->AddPlate(kMessagePlateLayer, box, 0, 0, 0);
        }
        return 0;
    }
    Evaluate();
    return 0;
}

void CTradePlate::Evaluate()
{
    if (CAgent* merchant = AgentAt(m_merchant))
        merchant->EvaluateTrade(m_hero);
}

void CTradePlate::FinishTrade()
{
    if (CAgent* hero = AgentAt(m_hero))
        hero->CompleteTrade(m_merchant);
    Close();
}

int CTradePlate::HitTest(int x, int y)
{
    const TSprite* background = GuiPicture(m_background);
    if (!background)
        return 0;
    return SpriteHitTest(background, x, y);
}

// Offers the event to all four boxes, the layout and the current mode's interface, without
// stopping at the first that takes it, so controls that the pointer has left hear of the move too.
// Box forms get coordinates relative to their box: plate point (130, 80) is (9, 4) in box 1, which
// lies at (121, 76).
template <class Event>
int CTradePlate::ToForms(int x, int y, Event&& event)
{
    int taken = 0;
    for (TradeBox& box : m_boxes)
        if (box.form && event(box.form.get(), x - box.x, y - box.y) != -1)
            taken = 1;
    if (m_layout && event(m_layout.get(), x, y) != -1)
        taken = 1;
    if (CBMControl* face = m_interfaces[m_mode].get(); face && event(face, x, y) != -1)
        taken = 1;
    return taken;
}

int CTradePlate::MouseMove(int x, int y)
{
    return ToForms(x, y, [](CBMControl* form, int fx, int fy) { return form->MouseMove(fx, fy); });
}

int CTradePlate::MouseDown(int button, int x, int y)
{
    return ToForms(x, y, [button](CBMControl* form, int fx, int fy) { return form->MouseDown(button, fx, fy); });
}

int CTradePlate::MouseUp(int button, int, int x, int y)
{
    // Button 1 closes the plate anywhere on the background's shape, before the forms see the
    // release. Outside that shape it is passed on like the others.
    if (button == 1 && HitTest(x, y)) {
        Close();
        return 1;
    }
    return ToForms(x, y, [button](CBMControl* form, int fx, int fy) { return form->MouseUp(button, fx, fy); });
}

int CTradePlate::Char(int character, intptr_t)
{
    // 13 is Enter and accepts the offer, 27 is Escape and leaves.
    if (character == 13) {
        if (Accept())
            Close();
        return 1;
    }
    if (character == 27) {
        Close();
        return 1;
    }
    return 0;
}

void CTradePlate::Update(int ticked)
{
    if (ticked) {
        if (m_layout)
            m_layout->Refresh();
        if (CBMControl* face = m_interfaces[m_mode].get())
            face->Refresh();
        for (TradeBox& box : m_boxes)
            if (box.form)
                box.form->Refresh();
    }
    // The views are refreshed on every update, not just on ticks, so an item that changed its
    // state soon shows in its new box.
    for (TradeBox& box : m_boxes)
        box.view->Refresh();
}

// Each piece drawn takes the current depth and lowers it by one, so the order of the calls sets
// what lies over what. The boxes are first painted into their own 16-bit pixels and then drawn as
// sprites, which lets the rows be clipped to the box.
void CTradePlate::Draw(VorskedRenderer* renderer, int x, int y, int* depth)
{
    if (!renderer)
        return;
    if (const TSprite* background = GuiPicture(m_background))
        renderer->DrawSprite(background, x, y, (*depth)--, 0, 0, 0, 0);
    CFont* totalFont = GuiFont(kTradeTotalFont);
    for (int32_t b = 0; b < kTradeBoxCount; ++b) {
        TradeBox& box = m_boxes[b];
        if (!box.sprite)
            continue;
        // Wiped each time, so that rows and labels of the last frame do not show through.
        std::fill(box.pixels.begin(), box.pixels.end(), uint16_t(0));
        const TSprite* picture = GuiPicture(box.picture);
        BlitInto(box.pixels.data(), box.width, box.height, picture, 0, 0);
        CBMSurface surface;
        // The pitch is the width times two because a pixel takes two bytes.
        surface.Init(box.pixels.data(), 0, 0, box.width, box.height, box.width * 2, 1);
        if (box.form)
            box.form->DrawToSurface(&surface, 0, 0, kDrawNormal);
        // The pixels changed under the sprite.
        ReleaseSpriteTexture(box.sprite, 0);
        renderer->DrawSprite(box.sprite, x + box.x, y + box.y, (*depth)--, 0, 0, 0, 0);
        if (totalFont) {
            char text[16];
            std::snprintf(text, sizeof text, "%d", box.control->Total());
            const char* end = nullptr;
            const int textWidth = totalFont->BreakLine(text, 10000, &end, nullptr);
            // The total stands centred, 24 pixels above the box's top edge.
            totalFont->Printf(x + box.x + (box.width - textWidth) / 2, y + box.y - kTradeTotalRise, (*depth)--, 0,
                              "%s", text);
        }
        // Outside trade mode the merchant's two boxes show no rows, and the overlay of the current
        // mode lies over them instead.
        if (b >= 2 && m_mode != kTradeModeTrade)
            if (CBMControl* overlay = m_overlays[m_mode == kTradeModeRepair ? 0 : 1].get())
                overlay->Draw(renderer, x + box.x + 2, y + box.y + 2, depth, kDrawNormal, 0);
    }
    if (m_layout)
        m_layout->Draw(renderer, x, y, depth, kDrawNormal, 0);
    if (CBMControl* face = m_interfaces[m_mode].get())
        face->Draw(renderer, x, y, depth, kDrawNormal, 0);
}
