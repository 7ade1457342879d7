// The merchant window: trade (the hero's and the merchant's kept and
// offered goods in four boxes with their price totals), repair and identify
// for pay. In trade mode the window only marks entries as offered; the
// story carries the trade out when it hears the two totals.
#pragma once

#include "effects/EffectProcessor.h"
#include "gui/BMControl.h"
#include "plates/Plate.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CBMControl;
class CTradeInventoryView;
class CTradePlate;
class TInventory;

enum : int32_t {
    kTradeModeTrade = 0,
    kTradeModeRepair = 1,
    kTradeModeIdentify = 2,
};
constexpr int32_t kTradeBoxCount = 4;
constexpr int32_t kTradePlateLayer = 5;
constexpr char kTradePlateName[] = "TradePlate";
constexpr int32_t kMerchantSkill = 50;
constexpr int32_t kTradeTextGroup = 10000;
constexpr int32_t kTradeTextNoGold = 646;
constexpr int32_t kTradeTextUnbalanced = 647;
constexpr int32_t kTradeTextRepair = 676;
constexpr int32_t kTradeTextNothingToRepair = 677;
constexpr int32_t kTradeTextIdentify = 678;
constexpr int32_t kTradeTextNothingToIdentify = 679;

// The price of one piece of value v in a box of that factor: v itself up to
// 1, else v × factor cut to an integer.
int32_t TradePrice(int32_t value, float factor);
// The merchant's factors (0 read as 1) after the hero's Merchant skill at
// `level` (-1 not learnt) with the price differences (in hundredths) of
// the property list.
void TradeFactors(float relativeSell, float relativeBuy, int32_t level, const int32_t* differences,
                  int32_t count, float* sell, float* buy);
// Whether the hero's offer P is covered by what the hero gets, G, with the
// 5 % leeway.
bool TradeOfferBalanced(int32_t heroGets, int32_t heroGives);
// The repair price of `amount` pieces of value `value` at full durability
// with durability d of maximum m and the merchant's factor; 0 when free.
int32_t TradeRepairCost(int32_t fullValue, int32_t amount, float factor, int32_t durability, int32_t maximum);
// A price question from the text table: the text's "%d" takes the price;
// nothing else in it is read as a format.
std::string TradePriceQuestion(const char* format, int32_t price);

class CTradeItemsControl : public CBMControl {
public:
    // `box` (0 to 3) keys the hovered entry's glow apart from the other boxes'.
    CTradeItemsControl(CTradePlate* plate, CTradeInventoryView* view, int32_t box, float factor);
    ~CTradeItemsControl() override;

    int MouseDown(int, int, int) override { return 0; }
    int MouseUp(int button, int x, int y) override;
    int MouseMove(int x, int y) override;
    void Draw(VorskedRenderer*, int, int, int*, int, int) override {}
    void DrawToSurface(CBMSurface* surface, int x, int y, int state) override;
    int Refresh() override { return 0; }
    int HitTest(int, int) override { return 1; }

    // The price of one piece of the entry; 0 leaves it out.
    int32_t Price(int32_t entry) const;
    // Σ price × amount of the entries shown.
    int32_t Total() const;
    // The entries shown, top to bottom.
    std::vector<int32_t> Shown() const;
    // The GUI font of the entry's price label in the plate's mode.
    int32_t LabelFont(int32_t entry) const;
    int32_t Hovered() const { return m_hovered; }
    void SetHovered(int32_t entry) { m_hovered = entry; }
    // The click on an entry as the box's mode handles it.
    void ClickEntry(int32_t entry);
    float Factor() const { return m_factor; }

private:
    void Hover(int32_t entry, const struct TSprite* picture);
    void RemoveGlow();
    // Whether a point relative to the control lies within what it drew last.
    bool Inside(int x, int y) const;

    CTradePlate* m_plate;
    CTradeInventoryView* m_view;
    int32_t m_box;
    bool m_merchantSide;
    float m_factor;
    int32_t m_hovered = -1;
    int32_t m_lastX = -1, m_lastY = -1;
    // The hovered entry's glow in the effect processor, under the entry it
    // was added for.
    CHeldEffect m_glow;
    int32_t m_glowEntry = -1;
};

class CTradePlate : public CPlate {
public:
    CTradePlate(int32_t hero, int32_t merchant, int32_t repairOffered, int32_t identifyOffered,
                int32_t tradeOffered);
    ~CTradePlate() override;

    int GetResizeDirection(int, int) override { return 0; }
    int HitTest(int x, int y) override;
    int IsDragArea(int, int) override { return 0; }
    int MouseMove(int x, int y) override;
    int MouseDown(int button, int x, int y) override;
    int MouseUp(int button, int held, int x, int y) override;
    int KeyDown(int, int) override { return 0; }
    int Char(int character, intptr_t lParam) override;
    int KeyUp(int, int) override { return 0; }
    void Resize(int*, int*) override {}
    void RestoreSize() override {}
    void Update(int ticked) override;
    void Draw(VorskedRenderer* renderer, int x, int y, int* depth) override;

    // Answers 0 and asks the story (or warns about an unbalanced offer).
    int32_t Accept();
    // The unbalanced offer confirmed.
    void Evaluate();
    void FinishTrade();
    void SetMode(int32_t mode);

    int32_t Mode() const { return m_mode; }
    int32_t Hero() const { return m_hero; }
    int32_t Merchant() const { return m_merchant; }
    float SellFactor() const { return m_sell; }
    float BuyFactor() const { return m_buy; }
    CTradeItemsControl* Box(int32_t box) const { return m_boxes[box].control; }
    CTradeInventoryView* BoxView(int32_t box) const { return m_boxes[box].view.get(); }
    TInventory* HeroInventory() const { return m_heroInventory; }
    TInventory* MerchantInventory() const { return m_merchantInventory; }
    // The main layout (null when the layout file lacks it).
    CBMControl* Layout() const { return m_layout.get(); }

private:
    struct TradeBox {
        int32_t picture = -1;
        int32_t width = 0;
        int32_t height = 0;
        std::vector<uint16_t> pixels;
        // Over the pixels; the renderer draws it at the scene's end.
        struct TSprite* sprite = nullptr;
        std::unique_ptr<CTradeInventoryView> view;
        CTradeItemsControl* control = nullptr;
        std::unique_ptr<CBMControl> form;
        int32_t x = 0;
        int32_t y = 0;
    };
    template <class Event>
    int ToForms(int x, int y, Event&& event);
    // The main layout with the two agents' picture buttons (GUI objects 2
    // and 3) in it.
    void LoadTradeLayout();

    int32_t m_hero;
    int32_t m_merchant;
    TInventory* m_heroInventory = nullptr;
    TInventory* m_merchantInventory = nullptr;
    int32_t m_mode = kTradeModeTrade;
    int32_t m_offered[3] = {};
    int32_t m_hiddenLayers = 0;
    int32_t m_background = -1;
    float m_sell = 1.0f;
    float m_buy = 1.0f;
    TradeBox m_boxes[kTradeBoxCount];
    std::unique_ptr<CBMControl> m_layout;
    std::unique_ptr<CBMControl> m_interfaces[3];
    std::unique_ptr<CBMControl> m_overlays[2];
};

// The pending payment of the repair and identify boxes.
struct TTradePayment {
    int32_t price = 0;
    int32_t payer = -1;
    int32_t receiver = -1;
    int32_t list = 0;
    int32_t inventory = -1;
    int32_t entry = -1;
};
extern TTradePayment g_TradePayment;
// The Yes of the repair and identify boxes.
void TradeRepairPaid(void*, int32_t, intptr_t);
void TradeIdentifyPaid(void*, int32_t, intptr_t);
