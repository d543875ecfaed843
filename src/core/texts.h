// The product's own texts as code page 936 bytes. Source files are UTF-8, so
// every literal text the installer shows, writes or sends lives here, once,
// already encoded; the UTF-8 original stands in the comment above each one.
// tests/unit/texts_test.cpp checks each against an independent conversion.
#pragma once

namespace zandor::texts {

// "Zandor安装包"
inline constexpr char kMutexName[] = "Zandor\xB0\xB2\xD7\xB0\xB0\xFC";

// "Zandor安装包已经运行."
inline constexpr char kAlreadyRunningText[] = "Zandor\xB0\xB2\xD7\xB0\xB0\xFC\xD2\xD1\xBE\xAD\xD4\xCB\xD0\xD0.";

// "系统提示"
inline constexpr char kSystemPromptCaption[] = "\xCF\xB5\xCD\xB3\xCC\xE1\xCA\xBE";

// "Zandor  安装向导"
inline constexpr char kAppTitle[] = "Zandor  \xB0\xB2\xD7\xB0\xCF\xF2\xB5\xBC";

// "渠道号："
inline constexpr char kChannelLogPrefix[] = "\xC7\xFE\xB5\xC0\xBA\xC5\xA3\xBA";

// "覆盖安装"
inline constexpr char kOverwriteLogLine[] = "\xB8\xB2\xB8\xC7\xB0\xB2\xD7\xB0";

// "覆盖失败"
inline constexpr char kOverwriteFailedSuffix[] = "\xB8\xB2\xB8\xC7\xCA\xA7\xB0\xDC";

// "安装路径错误，请选择！"
inline constexpr char kPathErrorText[] =
    "\xB0\xB2\xD7\xB0\xC2\xB7\xBE\xB6\xB4\xED\xCE\xF3\xA3\xAC\xC7\xEB\xD1\xA1\xD4\xF1\xA3\xA1";

// "提示信息"
inline constexpr char kPathErrorCaption[] = "\xCC\xE1\xCA\xBE\xD0\xC5\xCF\xA2";

// "启动Zandor.lnk"
inline constexpr char kStartLinkName[] = "\xC6\xF4\xB6\xAFZandor.lnk";

// "卸载.lnk"
inline constexpr char kUninstallLinkName[] = "\xD0\xB6\xD4\xD8.lnk";

// "微软雅黑"
inline constexpr char kUiFontFace[] = "\xCE\xA2\xC8\xED\xD1\xC5\xBA\xDA";

// "URL:Zandor专用链"
inline constexpr char kUrlProtocolName[] = "URL:Zandor\xD7\xA8\xD3\xC3\xC1\xB4";

// "安装包已损坏，无法安装。"
inline constexpr char kDamagedPackageText[] =
    "\xB0\xB2\xD7\xB0\xB0\xFC\xD2\xD1\xCB\xF0\xBB\xB5\xA3\xAC\xCE\xDE\xB7\xA8\xB0\xB2\xD7\xB0\xA1\xA3";

// The wizard's captions and labels.

// "一键安装"
inline constexpr char kOneClickCaption[] = "\xD2\xBB\xBC\xFC\xB0\xB2\xD7\xB0";

// "自定义"
inline constexpr char kCustomCaption[] = "\xD7\xD4\xB6\xA8\xD2\xE5";

// "开始安装"
inline constexpr char kStartInstallCaption[] = "\xBF\xAA\xCA\xBC\xB0\xB2\xD7\xB0";

// "返回"
inline constexpr char kBackCaption[] = "\xB7\xB5\xBB\xD8";

// "浏览"
inline constexpr char kBrowseCaption[] = "\xE4\xAF\xC0\xC0";

// "取消"
inline constexpr char kCancelCaption[] = "\xC8\xA1\xCF\xFB";

// "正在安装，请稍候..."
inline constexpr char kInstallingText[] = "\xD5\xFD\xD4\xDA\xB0\xB2\xD7\xB0\xA3\xAC\xC7\xEB\xC9\xD4\xBA\xF2...";

// "开机时自动启动"
inline constexpr char kAutoRunCaption[] = "\xBF\xAA\xBB\xFA\xCA\xB1\xD7\xD4\xB6\xAF\xC6\xF4\xB6\xAF";

// "开始游戏"
inline constexpr char kStartGameCaption[] = "\xBF\xAA\xCA\xBC\xD3\xCE\xCF\xB7";

// "新版本："
inline constexpr char kNewVersionCaption[] = "\xD0\xC2\xB0\xE6\xB1\xBE\xA3\xBA";

// "当前版本："
inline constexpr char kInstalledVersionCaption[] = "\xB5\xB1\xC7\xB0\xB0\xE6\xB1\xBE\xA3\xBA";

// "立即更新"
inline constexpr char kUpdateNowCaption[] = "\xC1\xA2\xBC\xB4\xB8\xFC\xD0\xC2";

// "启动旧版"
inline constexpr char kStartOldCaption[] = "\xC6\xF4\xB6\xAF\xBE\xC9\xB0\xE6";

// "Zandor 正在运行，发现新版本"
inline constexpr char kClientRunningText[] =
    "Zandor \xD5\xFD\xD4\xDA\xD4\xCB\xD0\xD0\xA3\xAC\xB7\xA2\xCF\xD6\xD0\xC2\xB0\xE6\xB1\xBE";

// Names a screen reader gives controls without a caption.

// "关闭": the corner close buttons
inline constexpr char kCloseName[] = "\xB9\xD8\xB1\xD5";

// "安装路径": the folder box
inline constexpr char kInstallPathName[] = "\xB0\xB2\xD7\xB0\xC2\xB7\xBE\xB6";

// The uninstaller's texts.

// "Zandor 卸载"
inline constexpr char kUninstallCaption[] = "Zandor \xD0\xB6\xD4\xD8";

// "确定要卸载 Zandor 吗？"
inline constexpr char kUninstallConfirmText[] = "\xC8\xB7\xB6\xA8\xD2\xAA\xD0\xB6\xD4\xD8 Zandor \xC2\xF0\xA3\xBF";

// "Zandor 已从您的电脑中卸载。"
inline constexpr char kUninstallDoneText[] =
    "Zandor \xD2\xD1\xB4\xD3\xC4\xFA\xB5\xC4\xB5\xE7\xC4\xD4\xD6\xD0\xD0\xB6\xD4\xD8\xA1\xA3";

// "没有找到已安装的 Zandor，无需卸载。"
inline constexpr char kUninstallNothingText[] =
    "\xC3\xBB\xD3\xD0\xD5\xD2\xB5\xBD\xD2\xD1\xB0\xB2\xD7\xB0\xB5\xC4 "
    "Zandor\xA3\xAC\xCE\xDE\xD0\xE8\xD0\xB6\xD4\xD8\xA1\xA3";

// "Zandor卸载程序已经运行."
inline constexpr char kUninstallAlreadyRunningText[] =
    "Zandor\xD0\xB6\xD4\xD8\xB3\xCC\xD0\xF2\xD2\xD1\xBE\xAD\xD4\xCB\xD0\xD0.";

// "卸载未能完成："
inline constexpr char kUninstallFailedText[] = "\xD0\xB6\xD4\xD8\xCE\xB4\xC4\xDC\xCD\xEA\xB3\xC9\xA3\xBA";

// "找不到 Install.log，无法确定哪些文件属于安装，程序文件已保留："
inline constexpr char kUninstallNoLogText[] =
    "\xD5\xD2\xB2\xBB\xB5\xBD "
    "Install."
    "log\xA3\xAC\xCE\xDE\xB7\xA8\xC8\xB7\xB6\xA8\xC4\xC4\xD0\xA9\xCE\xC4\xBC\xFE\xCA\xF4\xD3\xDA\xB0\xB2\xD7\xB0\xA3"
    "\xAC\xB3\xCC\xD0\xF2\xCE\xC4\xBC\xFE\xD2\xD1\xB1\xA3\xC1\xF4\xA3\xBA";

// "以下文件正在使用，无法删除："
inline constexpr char kUninstallInUseText[] =
    "\xD2\xD4\xCF\xC2\xCE\xC4\xBC\xFE\xD5\xFD\xD4\xDA\xCA\xB9\xD3\xC3\xA3\xAC\xCE\xDE\xB7\xA8\xC9\xBE\xB3\xFD\xA3\xBA";

// "以下内容将在电脑重新启动后删除："
inline constexpr char kUninstallAtRestartText[] =
    "\xD2\xD4\xCF\xC2\xC4\xDA\xC8\xDD\xBD\xAB\xD4\xDA\xB5\xE7\xC4\xD4\xD6\xD8\xD0\xC2\xC6\xF4\xB6\xAF\xBA\xF3\xC9\xBE"
    "\xB3\xFD\xA3\xBA";

// "以下不属于安装的文件已保留："
inline constexpr char kUninstallKeptFilesText[] =
    "\xD2\xD4\xCF\xC2\xB2\xBB\xCA\xF4\xD3\xDA\xB0\xB2\xD7\xB0\xB5\xC4\xCE\xC4\xBC\xFE\xD2\xD1\xB1\xA3\xC1\xF4\xA3\xBA";

// "您的个人设置已保留："
inline constexpr char kUninstallKeptUserDataText[] =
    "\xC4\xFA\xB5\xC4\xB8\xF6\xC8\xCB\xC9\xE8\xD6\xC3\xD2\xD1\xB1\xA3\xC1\xF4\xA3\xBA";

// "Install.log 中以下指向安装文件夹之外的行已忽略："
inline constexpr char kUninstallRefusedText[] =
    "Install.log "
    "\xD6\xD0\xD2\xD4\xCF\xC2\xD6\xB8\xCF\xF2\xB0\xB2\xD7\xB0\xCE\xC4\xBC\xFE\xBC\xD0\xD6\xAE\xCD\xE2\xB5\xC4\xD0\xD0"
    "\xD2\xD1\xBA\xF6\xC2\xD4\xA3\xBA";

// "……"
inline constexpr char kUninstallMoreText[] = "\xA1\xAD\xA1\xAD";

}  // namespace zandor::texts
