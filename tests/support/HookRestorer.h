// The test programs' listener that ends every test with the hooks it found.
#pragma once

#include <gtest/gtest.h>

// A listener that takes a CHookSnapshot as each test starts and puts every
// hook back as it ends; the test entry appends one.
testing::TestEventListener* NewHookRestorer();
