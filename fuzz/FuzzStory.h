// The story whose saved state the story-save harness reads, shared with the
// seed writer: globals of every kind and `once` handlers.
#pragma once

constexpr char kFuzzStoryPath[] = "storyeditor\\fuzzstory.kel";
constexpr char kFuzzStoryText[] = "var count = 0\n"
                                  "var ratio = 0.5\n"
                                  "var label = \"none\"\n"
                                  "var who = 0\n"
                                  "init {\n  count = 1\n}\n"
                                  "on 12:1 (game) once {\n  count = count + 1\n  label = \"started\"\n}\n"
                                  "on 12:6 (name) where name == \"bell\" once {\n  ratio = ratio * 3.0\n  who = name\n}\n"
                                  "on 12:6 (name) {\n  count = count + 10\n}\n";
