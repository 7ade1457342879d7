// The orders of a party: every selected member moves to a cell, walks to a
// point, attacks or forces a world object open. The message layer's server
// gives them to the party of the client that asked.
#pragma once

#include <cstdint>

class CPartyManager;

// To the cell of the world pixel point (x, y), each member off a blocked
// cell first.
void OrderPartyMoveTo(CPartyManager& party, int32_t x, int32_t y);
// A promoted member walks to the point, any other is placed on its cell;
// (fromX, fromY) other than -1 places the member there first.
void OrderPartyWalkToPoint(CPartyManager& party, int32_t x, int32_t y, int32_t fromX, int32_t fromY);
// Target -1: the fight action once in place.
void OrderPartyAttack(CPartyManager& party, int32_t target);
// The world object at (x, y) and slot z is used when the member's strength
// reaches the object's; a weaker member ends the order.
void OrderPartyBash(CPartyManager& party, int32_t x, int32_t y, int32_t z);
