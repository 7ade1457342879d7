// Shared by the fuzz harnesses: a process set up as a quiet game (fatal
// errors throw, boxes answer their default, the working folder is a scratch
// folder of its own), readers run with a fatal refusal as a normal outcome,
// and the input handed over as a file or a save stream.
#pragma once

#include "core/SaveStream.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

// Once per process; every harness calls it first.
void FuzzSetUp();

// Runs the reader; true when it refused the input with a fatal error.
bool FuzzGuarded(const std::function<void()>& read);

// Writes the input to a file of the scratch folder (a game path such as
// "dat\skills.dat"); the folders on the way are made.
void FuzzWriteFile(const char* gamePath, const uint8_t* data, size_t size);

// The input as a text: its bytes up to the first zero.
std::string FuzzText(const uint8_t* data, size_t size);

// A save stream that reads the input from memory.
class TFuzzStream {
public:
    TFuzzStream(const uint8_t* data, size_t size);
    ~TFuzzStream();
    TFuzzStream(const TFuzzStream&) = delete;
    TFuzzStream& operator=(const TFuzzStream&) = delete;

    TSaveStream& Stream() { return m_stream; }

private:
    std::string m_bytes;
    FILE* m_file = nullptr;
    TSaveStream m_stream;
};
