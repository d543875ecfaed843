// The files an install could not write, as the player is told of them: the
// question with 重试 and 忽略 while the install waits, and the finish page's
// lines once it went on without them.
#pragma once

#include <windows.h>

#include <cstddef>
#include <string>
#include <vector>

namespace zandor::ui {

// The first `listed` of texts (UTF-8, each a target + "覆盖失败"), in code
// page 936 for the controls, and when there are more, the line
// "……另有 N 个文件" after them.
std::vector<std::string> ListedFileLines(const std::vector<std::string>& texts, std::size_t listed);

// The lines of the finish page's `rows` that name them: all when they fit,
// else the first ones and the count of the rest on the last row.
std::vector<std::string> FinishFileLines(const std::vector<std::string>& texts, std::size_t rows);

// The one question about them, owned by owner: true to try them again (重试,
// Enter), false to go on without them (忽略, Esc, the close).
bool AskAboutUnwrittenFiles(HWND owner, const std::vector<std::string>& texts);

}  // namespace zandor::ui
