#pragma once

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace zul {

using TextLine = std::vector<std::string>;

// The lines of a readable source split into words, comments (#) and blank
// lines left out; false with message when the file cannot be read.
inline bool readTextLines(const std::string& path, std::vector<TextLine>& lines, std::string& message)
{
    std::ifstream file(path);
    if (!file) {
        message = path + ": cannot be read";
        return false;
    }
    std::string line;
    while (std::getline(file, line)) {
        std::istringstream stream(line);
        TextLine words;
        for (std::string word; stream >> word;)
            words.push_back(word);
        if (!words.empty() && words[0][0] != '#')
            lines.push_back(words);
    }
    return true;
}

} // namespace zul
