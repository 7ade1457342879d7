/*
 * Writes the loaded monologues out as an HTML page for reading and a tab-separated list with a row
 * for each recording, both in the VoiceInfo folder. A first pass settles who speaks each line and
 * counts the lines by agent; a second pass builds both texts from that result, so page and list
 * name the same speaker. Text passes through EscapeHtml for the page and ListField for the list.
 */
#include "story/Monologues.h"

#include "agents/Agent.h"
#include "agents/AgentManager.h"
#include "graphics/ImageFiles.h"
#include "gui/AgentIconTable.h"
#include "platform/win32/GamePath.h"

#include <cstdio>
#include <map>
#include <set>
#include <string>

namespace {

constexpr char kVoiceInfoFolder[] = "VoiceInfo";
constexpr int32_t kPortraitList = 3;

// Works byte by byte; bytes other than these four pass unchanged, so "a<b" becomes "a&lt;b".
std::string EscapeHtml(const std::string& text)
{
    std::string escaped;
    for (char c : text) {
        switch (c) {
        case '<': escaped += "&lt;"; break;
        case '>': escaped += "&gt;"; break;
        case '&': escaped += "&amp;"; break;
        case '"': escaped += "&quot;"; break;
        default: escaped += c; break;
        }
    }
    return escaped;
}

// Tabs and line ends would break the list's columns.
std::string ListField(const std::string& text)
{
    std::string field = text;
    for (char& c : field)
        if (c == '\t' || c == '\n' || c == '\r')
            c = ' ';
    return field;
}

// Gives a printable name in every case: "-" for a negative number, "Agent 7" when agent 7 does not
// exist.
std::string SpeakerName(int32_t agent)
{
    if (agent < 0)
        return "-";
    if (const CAgent* speaker = g_AgentManager ? g_AgentManager->GetAgent(agent) : nullptr)
        return speaker->GetDisplayName();
    return "Agent " + std::to_string(agent);
}

bool WriteExportFile(const std::string& path, const std::string& text)
{
    FILE* file = GameFopen(path.c_str(), "wb");
    if (!file)
        return false;
    // The result is kept so that the file is closed even after a short write. Closing counts too,
    // since buffered bytes may fail only then.
    const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    return std::fclose(file) == 0 && written;
}

// Three lines in monologue 4 and one in monologue 9 give 4 lines and 2 monologues; the set counts
// a monologue once.
struct TSpeakerUse {
    int32_t lines = 0;
    std::set<int32_t> monologues;
};

} // namespace

bool CMonologues::ExportVoiceList(const char* htmlPath, const char* listPath) const
{
    if (!htmlPath || !listPath)
        return false;
    GameMakeFolder(kVoiceInfoFolder);
    const std::string folder = std::string(kVoiceInfoFolder) + "\\";

    // Who speaks which lines: a line without a speaker keeps the previous one.
    std::map<int32_t, TSpeakerUse> speakers;
    std::vector<std::vector<int32_t>> lineSpeakers(m_monologues.size());
    for (size_t m = 0; m < m_monologues.size(); ++m) {
        // Starts anew for each monologue. Speakers 0, -1, 5, -1 become 0, 0, 5, 5; lines before
        // the first named speaker stay -1 and count for nobody.
        int32_t previous = -1;
        for (const TMonologueLine& line : m_monologues[m].lines) {
            const int32_t speaker = line.speaker != -1 ? line.speaker : previous;
            previous = speaker;
            lineSpeakers[m].push_back(speaker);
            if (speaker == -1)
                continue;
            ++speakers[speaker].lines;
            speakers[speaker].monologues.insert(int32_t(m));
        }
    }

    std::string html = "<html>\n<head><title>Monologue overview</title></head>\n<body>\n"
                       "<h1>Monologue overview</h1>\n<h2>Characters</h2>\n<table>\n";
    for (const auto& [agent, use] : speakers) {
        // The page lies in the same folder as the pictures, so its link uses the bare name while
        // the saving path has the folder in front.
        const std::string picture = "img" + std::to_string(agent) + ".jpg";
        const TAgentIcon* icon = g_AgentIconTable ? g_AgentIconTable->Agent(agent) : nullptr;
        const bool saved = icon && SaveImageAsJpeg(icon->image, kPortraitList, (folder + picture).c_str());
        html += "<tr><td>" + (saved ? "<img src=\"" + picture + "\">" : std::string()) + "</td><td>" +
                EscapeHtml(SpeakerName(agent)) + "</td><td>" + std::to_string(use.lines) + " lines</td><td>" +
                std::to_string(use.monologues.size()) + " monologues</td></tr>\n";
    }
    html += "</table>\n";

    std::string list;
    for (size_t m = 0; m < m_monologues.size(); ++m) {
        const std::string description = m < m_descriptions.size() ? m_descriptions[m] : std::string();
        html += "<h3>" + std::to_string(m) + ": " + EscapeHtml(description) + "</h3>\n<p>";
        std::set<int32_t> participants(lineSpeakers[m].begin(), lineSpeakers[m].end());
        // Lines without a known speaker put -1 in the set, which is no participant.
        participants.erase(-1);
        std::string names;
        for (int32_t agent : participants)
            names += (names.empty() ? "" : ", ") + SpeakerName(agent);
        html += "Participants: " + EscapeHtml(names) + "</p>\n<ul>\n";
        const std::vector<TMonologueLine>& lines = m_monologues[m].lines;
        for (size_t n = 0; n < lines.size(); ++n) {
            const TMonologueLine& line = lines[n];
            const std::string speaker = SpeakerName(lineSpeakers[m][n]);
            html += "<li><b>" + EscapeHtml(speaker) + "</b>: " + EscapeHtml(line.text);
            if (line.voiceIndex >= 0)
                html += " <i>(mv_" + std::to_string(line.voiceIndex) + ")</i>";
            if (!line.female.empty())
                html += "<br>female: " + EscapeHtml(line.female);
            html += "</li>\n";
            // Lines without a recording appear on the page only; index 0 is a valid recording.
            if (line.voiceIndex < 0)
                continue;
            const std::string voice = "mv_" + std::to_string(line.voiceIndex);
            // A line with index 12 and a female text gives two rows, "mv_12.wav" and "mv_12f.wav",
            // with the same speaker.
            list += voice + ".wav\t" + ListField(speaker) + "\t" + ListField(line.text) + "\n";
            if (!line.female.empty())
                list += voice + "f.wav\t" + ListField(speaker) + "\t" + ListField(line.female) + "\n";
        }
        html += "</ul>\n";
    }
    html += "</body>\n</html>\n";
    // Kept apart from the return so that the list is still written when the page fails.
    const bool pageWritten = WriteExportFile(folder + htmlPath, html);
    return WriteExportFile(folder + listPath, list) && pageWritten;
}
