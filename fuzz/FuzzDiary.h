// The quest texts that the diary harness reads its quest logs against,
// shared with the seed writer.
#pragma once

constexpr char kFuzzQuestText[] = "1 0 1\nThe well\nThe villagers ask for water.\n"
                                  "101 1 0\nFind the well\n"
                                  "2 0 0\nMeet the smith\n";
