// The NPC script: the phrase language of the agent list file's script lines,
// compiled into a program of 16-bit words. A statement is its opcode (the
// keyword's index) and a fixed number of operand words; a two-word operand
// (alignment id, variable reference) is one 32-bit value, low word first; a
// text operand fills the 63 words behind the opcode with the zero-terminated
// bytes, two to a word, low byte first.
#pragma once

#include <cstdint>

constexpr int kScriptKeywordCount = 124;
constexpr int kScriptBufferWords = 4096;
constexpr int kScriptTextWords = 63;
// The longest text a "say" or "log" statement keeps.
constexpr int kScriptTextMax = 61;
// Walks over a program stop after this many statements.
constexpr int kScriptStatementLimit = 1000;
// Program positions are 16-bit.
constexpr int32_t kProgramWordsMax = 32767;

enum EScriptOpcode : int16_t {
    kOpName = 0,
    kOpEndNpc = 11,
    kOpSetAlignment = 14,
    kOpRemove = 16,
    kOpGotoLabel = 17,
    kOpSay = 89,
    kOpMoveToNpcVariable = 101,
    kOpAttackVariable = 102,
    kOpEndPreprocess = 103,
    kOpFollowLeader = 108,
    kOpGoto = 109,
    kOpLabel = 110,
    kOpLog = 113,
    kOpMoveToVariable = 120,
    kOpLookAtVariable = 121,
};

// The pattern of a keyword and the words its statement takes (0: acts at
// parse time and produces none).
const char* ScriptKeywordPattern(int opcode);
int32_t ScriptStatementLength(int opcode);
// Whether the statement's operand is a jump target, or a variable reference.
bool IsScriptJump(int opcode);
bool IsScriptVariableReference(int opcode);

// 32-bit operands and texts of a statement.
int32_t ScriptLong(const int16_t* words);
void PutScriptLong(int16_t* words, int32_t value);
// The text of a "say" or "log" statement (`words` at its opcode) into `out`.
void ScriptText(const int16_t* words, char out[2 * kScriptTextWords + 1]);
