// Whole-file compression with a length-limited canonical Huffman code.
//
// A Huffman file: int32 coded size E, int32 uncompressed size, 11 int32
// counts of codes of each length 1 to 11, the 256 byte values in order of
// increasing frequency, then E bytes of coded 32-bit little-endian words.
// Codes go in from their most significant bit; the bits fill each word from
// its least significant bit. An empty file stands for an empty input.
#pragma once

constexpr int kHuffmanMaxBits = 11;
constexpr int kHuffmanHeaderSize = 308;

// 1 when the output is written, 0 when the input cannot be opened. An output
// that cannot be written ends the program ("Can't write %s").
int HuffmanCompressFile(const char* inputPath, const char* outputPath);
// As above; a damaged Huffman file ends the program with a message naming
// it, and nothing is written.
int HuffmanDecompressFile(const char* inputPath, const char* outputPath);
