/*
 * Reads numbered dialogs from a text file and runs one conversation at a time through them. Each
 * dialog is a graph: a node may carry an answer, a voice name and flag changes, and its questions
 * lead to other nodes or to the end. The flags are shared by all dialogs and decide which
 * questions are offered. Entering a node changes flags and reports real changes through the
 * callback, while EventChanged takes in changes from outside without reporting them. A dialog has
 * to be loaded before StartDialog can find it, and question indexes count only the questions
 * offered at that moment. Saved state consists of the flags, not the place in a conversation.
 */
#include "story/DialogSystem.h"

#include "core/Error.h"
#include "core/StateFile.h"
#include "platform/win32/GamePath.h"

#include <charconv>
#include <cstdio>

namespace {

constexpr char kDialogStateId[4] = {'D', 'L', 'G', 'S'};
constexpr char kDialogFileName[] = "dialogs.txt";
// A dialog file larger than this is not read.
constexpr long kDialogFileMaxBytes = 16L << 20;

struct TDialogToken {
    std::string text;
    bool quoted = false;
};

// Splits a line at blanks; a quoted run (with \" and \\) is one token.
// False on an unterminated quote.
bool SplitDialogLine(const std::string& line, std::vector<TDialogToken>& tokens)
{
    tokens.clear();
    size_t i = 0;
    while (i < line.size()) {
        const char c = line[i];
        // A carriage return counts as a blank, so files with either kind of line ending read the
        // same.
        if (c == ' ' || c == '\t' || c == '\r') {
            ++i;
            continue;
        }
        TDialogToken token;
        if (c == '"') {
            token.quoted = true;
            ++i;
            bool closed = false;
            while (i < line.size()) {
                char d = line[i++];
                if (d == '"') {
                    closed = true;
                    break;
                }
                // A backslash makes the next character literal, whatever it is: \" gives a quote
                // and \n gives a plain n.
                if (d == '\\' && i < line.size())
                    d = line[i++];
                token.text += d;
            }
            if (!closed)
                return false;
        } else {
            // A quote ends a bare word even without a blank, so ab"c d" gives the two tokens ab
            // and c d. A bare token always has at least one character; a quoted one may be empty.
            while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r' && line[i] != '"')
                token.text += line[i++];
        }
        tokens.push_back(std::move(token));
    }
    return true;
}

// False on a malformed sequence, an overlong form or a surrogate.
bool DecodeUtf8(const std::string& in, std::u16string& out)
{
    out.clear();
    for (size_t i = 0; i < in.size();) {
        const auto byte = uint8_t(in[i]);
        uint32_t code = 0;
        int extra = 0;
        if (byte < 0x80) {
            code = byte;
        } else if ((byte & 0xE0) == 0xC0) {
            code = byte & 0x1F;
            extra = 1;
        } else if ((byte & 0xF0) == 0xE0) {
            code = byte & 0x0F;
            extra = 2;
        } else if ((byte & 0xF8) == 0xF0) {
            code = byte & 0x07;
            extra = 3;
        } else {
            return false;
        }
        // The lead byte and all its followers have to fit in what is left, so a text cut off in
        // the middle of a character is refused before any read past its end.
        if (extra > 0 && size_t(extra) >= in.size() - i)
            return false;
        for (int k = 1; k <= extra; ++k) {
            const auto next = uint8_t(in[i + size_t(k)]);
            if ((next & 0xC0) != 0x80)
                return false;
            // Each follower adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
            code = (code << 6) | (next & 0x3F);
        }
        // The smallest code that needs each length; a lower one is an overlong form, such as C0 80
        // for 0.
        static constexpr uint32_t kSmallest[4] = {0, 0x80, 0x800, 0x10000};
        if (code < kSmallest[extra] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return false;
        // Codes above 0xFFFF become a surrogate pair: 0x1F600 less 0x10000 is 0xF600, which gives
        // D83D and DE00.
        if (code >= 0x10000) {
            code -= 0x10000;
            out += char16_t(0xD800 + (code >> 10));
            out += char16_t(0xDC00 + (code & 0x3FF));
        } else {
            out += char16_t(code);
        }
        i += size_t(extra) + 1;
    }
    return true;
}

// The whole text has to be a decimal number that fits: 12x, an empty text, a leading plus and an
// overflow all fail, while -3 passes. After a failure value may already have been changed, as 12x
// leaves 12 in it.
bool ReadNumber(const std::string& text, int32_t& value)
{
    const char* end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, value);
    return result.ec == std::errc() && result.ptr == end;
}

// A parse error names the file and the line.
struct TDialogParser {
    const char* name;
    // Returns false so that a caller can warn and give up in one return statement.
    bool Fail(int32_t line, const char* what) const
    {
        Warning("%s(%d): %s", name, line, what);
        return false;
    }
};

} // namespace

// Keeps the callback even if loading fails. A file that cannot be opened, is too large or does not
// parse leaves no dialogs loaded.
bool CKelDialogSystem::LoadDialogSystem(const char* folder, FlagCallback callback)
{
    m_callback = callback;
    const std::string path = std::string(folder ? folder : "") + "\\" + kDialogFileName;
    FILE* file = GameFopen(path.c_str(), "rb");
    if (!file) {
        Warning("%s: cannot open", path.c_str());
        m_dialogs.clear();
        return false;
    }
    std::string text;
    char buffer[4096];
    size_t got = 0;
    // Reading stops once the text has passed the limit, so it outgrows it by one buffer at most; a
    // file of exactly 16 MiB is still accepted.
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0 && long(text.size()) <= kDialogFileMaxBytes)
        text.append(buffer, got);
    std::fclose(file);
    if (long(text.size()) > kDialogFileMaxBytes) {
        Warning("%s: too large", path.c_str());
        m_dialogs.clear();
        return false;
    }
    return LoadText(text, path.c_str());
}

bool CKelDialogSystem::LoadText(const std::string& text, const char* name)
{
    // The current dialog points into m_dialogs, so it is dropped before the map is emptied.
    m_dialog = nullptr;
    m_node = -1;
    m_dialogs.clear();
    const TDialogParser parser{name ? name : ""};
    // Parsing fills this local map, and m_dialogs receives it after the last check, so an error
    // halfway never leaves part of a file in use.
    std::map<int32_t, TDialog> dialogs;
    TDialog* dialog = nullptr;
    TNode* node = nullptr;
    std::vector<TDialogToken> tokens;
    int32_t lineNumber = 0;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(at, end - at);
        at = end + 1;
        ++lineNumber;
        if (!SplitDialogLine(line, tokens))
            return parser.Fail(lineNumber, "unterminated text");
        // Lines starting with a bare slash are comments. They have been split by now, so a quote
        // opened in one has to be closed too.
        if (tokens.empty() || (!tokens[0].quoted && tokens[0].text[0] == '/'))
            continue;
        // A quoted first word becomes empty, matches no statement and is refused as unknown.
        const std::string& word = tokens[0].quoted ? std::string() : tokens[0].text;
        if (word == "dialog") {
            int32_t number = 0;
            if (tokens.size() != 4 || !ReadNumber(tokens[1].text, number) || tokens[2].text != "start")
                return parser.Fail(lineNumber, "expected: dialog <number> start <node>");
            if (dialogs.count(number))
                return parser.Fail(lineNumber, "dialog number used twice");
            // Map entries do not move when others are added, so this pointer stays good while
            // later dialogs are read.
            dialog = &dialogs[number];
            dialog->startName = tokens[3].text;
            dialog->line = lineNumber;
            // Without this reset, a question placed before the first node of the new dialog would
            // join the last node of the previous one.
            node = nullptr;
        } else if (word == "node") {
            if (!dialog)
                return parser.Fail(lineNumber, "node outside a dialog");
            if (tokens.size() < 2 || tokens[1].quoted)
                return parser.Fail(lineNumber, "expected: node <name>");
            for (const TNode& other : dialog->nodes)
                if (other.name == tokens[1].text)
                    return parser.Fail(lineNumber, "node name used twice");
            dialog->nodes.emplace_back();
            // Adding a node can move the vector's elements, so the pointer is taken afresh each
            // time.
            node = &dialog->nodes.back();
            node->name = tokens[1].text;
            // The rest of the line is key and value pairs. A node takes one answer and one voice,
            // and a repeat falls through to the error; set and clear may be repeated, one flag
            // each.
            for (size_t i = 2; i < tokens.size(); i += 2) {
                const std::string& key = tokens[i].text;
                if (i + 1 >= tokens.size())
                    return parser.Fail(lineNumber, "a value is missing");
                const TDialogToken& value = tokens[i + 1];
                int32_t flag = 0;
                if (key == "answer" && value.quoted && !node->hasAnswer) {
                    if (!DecodeUtf8(value.text, node->answer))
                        return parser.Fail(lineNumber, "the answer is not UTF-8");
                    // Kept apart from the text so that an empty answer still counts as one.
                    node->hasAnswer = true;
                } else if (key == "voice" && !value.text.empty() && node->voice.empty()) {
                    node->voice = value.text;
                } else if ((key == "set" || key == "clear") && ReadNumber(value.text, flag)) {
                    (key == "set" ? node->set : node->clear).push_back(flag);
                } else {
                    return parser.Fail(lineNumber, "expected: answer \"text\", voice \"name\", set or clear <flag>");
                }
            }
        } else if (word == "ask") {
            if (!node)
                return parser.Fail(lineNumber, "question outside a node");
            if (tokens.size() < 4 || !tokens[1].quoted)
                return parser.Fail(lineNumber, "expected: ask \"text\" [if|ifnot <flag>] -> <node>|end");
            TQuestion question;
            question.line = lineNumber;
            if (!DecodeUtf8(tokens[1].text, question.text))
                return parser.Fail(lineNumber, "the question is not UTF-8");
            size_t i = 2;
            // For ask "Who?" if 3 ifnot 4 -> n2 there are eight tokens; i goes from 2 to 4 to 6
            // and stops at the arrow. Exactly the arrow and the target must then be left, which 6
            // + 2 = 8 confirms.
            for (; i + 1 < tokens.size() && (tokens[i].text == "if" || tokens[i].text == "ifnot"); i += 2) {
                int32_t flag = 0;
                if (!ReadNumber(tokens[i + 1].text, flag))
                    return parser.Fail(lineNumber, "a flag is not a number");
                (tokens[i].text == "if" ? question.ifSet : question.ifClear).push_back(flag);
            }
            if (i + 2 != tokens.size() || tokens[i].text != "->" || tokens[i].quoted)
                return parser.Fail(lineNumber, "expected: -> <node>|end");
            question.targetName = tokens[i + 1].text;
            node->questions.push_back(std::move(question));
        } else {
            return parser.Fail(lineNumber, "unknown statement");
        }
    }
    // Names become indices once every node is known.
    for (auto& numbered : dialogs) {
        TDialog& each = numbered.second;
        // Searches this dialog alone, so a question cannot lead into another dialog.
        auto find = [&each](const std::string& wanted) {
            for (size_t i = 0; i < each.nodes.size(); ++i)
                if (each.nodes[i].name == wanted)
                    return int32_t(i);
            return int32_t(-1);
        };
        each.start = find(each.startName);
        if (each.start < 0)
            return parser.Fail(each.line, "the start node is missing");
        for (TNode& each_node : each.nodes)
            for (TQuestion& question : each_node.questions) {
                // The word end is reserved as a target, even if a node has that name. Such a
                // question keeps its initial target, which has to be negative for SelectQuestion
                // to close the conversation.
                if (question.targetName == "end")
                    continue;
                question.target = find(question.targetName);
                if (question.target < 0)
                    return parser.Fail(question.line, "the question leads to a missing node");
            }
    }
    m_dialogs = std::move(dialogs);
    return true;
}

// Null before a dialog starts and after it has ended, when m_node is -1 although m_dialog may
// still be set. The getters rely on this test.
const CKelDialogSystem::TNode* CKelDialogSystem::CurrentNode() const
{
    if (!m_dialog || m_node < 0 || m_node >= int32_t(m_dialog->nodes.size()))
        return nullptr;
    return &m_dialog->nodes[size_t(m_node)];
}

// All conditions have to be met together; a question without conditions is always offered.
bool CKelDialogSystem::Holds(const TQuestion& question) const
{
    for (int32_t flag : question.ifSet)
        if (!FlagIsSet(flag))
            return false;
    for (int32_t flag : question.ifClear)
        if (FlagIsSet(flag))
            return false;
    return true;
}

const CKelDialogSystem::TQuestion* CKelDialogSystem::OfferedQuestion(int32_t index) const
{
    const TNode* node = CurrentNode();
    if (!node || index < 0)
        return nullptr;
    // The index drops only on questions that hold. With three questions and the second withheld,
    // index 1 finds the third, so a flag change can shift the indexes a caller has seen.
    for (const TQuestion& question : node->questions)
        if (Holds(question) && index-- == 0)
            return &question;
    return nullptr;
}

// Sets come before clears, so a flag named in both ends up clear. The callback hears only real
// changes: setting a flag that is already set is silent. It must not reload the dialogs, because
// the loops still walk lists held in the entered node.
void CKelDialogSystem::Enter(int32_t node)
{
    m_node = node;
    const TNode* entered = CurrentNode();
    if (!entered)
        return;
    // The node is current before the callback runs: the story may ask.
    for (int32_t flag : entered->set)
        if (m_flags.insert(flag).second && m_callback)
            m_callback(flag, 1);
    for (int32_t flag : entered->clear)
        if (m_flags.erase(flag) != 0 && m_callback)
            m_callback(flag, 0);
}

// An unknown number also ends the conversation in progress. Flags carry over from earlier dialogs,
// and the start index was checked by LoadText.
bool CKelDialogSystem::StartDialog(int32_t dialog)
{
    const auto found = m_dialogs.find(dialog);
    if (found == m_dialogs.end()) {
        m_dialog = nullptr;
        m_node = -1;
        return false;
    }
    m_dialog = &found->second;
    Enter(m_dialog->start);
    return true;
}

int32_t CKelDialogSystem::GetNumQuestions() const
{
    const TNode* node = CurrentNode();
    if (!node)
        return 0;
    int32_t count = 0;
    for (const TQuestion& question : node->questions)
        count += Holds(question) ? 1 : 0;
    return count;
}

const char16_t* CKelDialogSystem::GetQuestion(int32_t index) const
{
    const TQuestion* question = OfferedQuestion(index);
    return question ? question->text.c_str() : nullptr;
}

// An index that is not on offer changes nothing. A negative target ends the conversation, after
// which there are no questions and no answer.
void CKelDialogSystem::SelectQuestion(int32_t index)
{
    const TQuestion* question = OfferedQuestion(index);
    if (!question)
        return;
    const int32_t target = question->target;
    if (target < 0) {
        m_node = -1;
        return;
    }
    Enter(target);
}

// Null means no current node or a node without an answer, while an empty string is an answer given
// as "". The pointer reaches into the loaded dialogs, so it does not outlast the next load.
const char16_t* CKelDialogSystem::GetAnswerText() const
{
    const TNode* node = CurrentNode();
    return node && node->hasAnswer ? node->answer.c_str() : nullptr;
}

const char* CKelDialogSystem::GetAnswerSoundName() const
{
    const TNode* node = CurrentNode();
    return node && !node->voice.empty() ? node->voice.c_str() : nullptr;
}

// Does not call back, so the story can pass a reported flag straight back here without a loop. The
// questions on offer follow the change at once, and the current node stays.
void CKelDialogSystem::EventChanged(int32_t flag, int32_t on)
{
    if (on)
        m_flags.insert(flag);
    else
        m_flags.erase(flag);
}

bool CKelDialogSystem::Save(const char* path) const
{
    return WriteStateFile(path, kDialogStateId, std::vector<int32_t>(m_flags.begin(), m_flags.end()));
}

// A failed read leaves flags and conversation untouched. A successful one replaces all flags
// without calling back and drops the conversation, since its place was not saved.
bool CKelDialogSystem::Load(const char* path)
{
    std::vector<int32_t> words;
    if (!ReadStateFile(path, kDialogStateId, words))
        return false;
    m_flags = std::set<int32_t>(words.begin(), words.end());
    m_dialog = nullptr;
    m_node = -1;
    return true;
}
