// The sample tree's merge folder "Merge" for the map merger's tool modes:
// two maps ("north", "south") each with a plain game file made from the
// sample world, the egg file and a superior location file.
#pragma once

// Writes it into the folder, which already holds the sample map set; false
// when something cannot be written.
bool WriteSampleMergeFolder(const char* folder);
