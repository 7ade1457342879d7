// Prices of a trade between agents: the seller's relative prices, narrowed
// towards 1.0 by the Merchant skill, in 32-bit reals.
#pragma once

#include <cstdint>

class TInventory;

constexpr int32_t kMerchantSkill = 50;

struct TPriceFactors {
    float sell = 1.0f;
    float buy = 1.0f;
};

// The factors after the Merchant skill of the global skill set.
TPriceFactors TradePriceFactors(float sell, float buy);
// The price of one item of unit value v: values of 1 or less are not scaled.
int32_t UnitPrice(int32_t value, float factor);
// The value of the entries offered (state not 0) with the factor.
int32_t OfferValue(const TInventory& inventory, float factor);
