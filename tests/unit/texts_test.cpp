// Every product text is the code page 936 form of its UTF-8 original, checked
// against glibc's own GBK conversion rather than against itself.
#include <gtest/gtest.h>
#include <iconv.h>

#include <string>

#include "core/texts.h"

namespace {

// Converts with the C library, independently of how the product texts were encoded. A failed
// conversion is reported as a test failure on the spot, and the comparison in the test then fails
// as well.
std::string ToCp936(const std::string& utf8) {
  iconv_t cd = iconv_open("CP936", "UTF-8");
  EXPECT_NE(cd, reinterpret_cast<iconv_t>(-1));
  std::string in = utf8;
  // A character takes at most two bytes in code page 936 and at least one in UTF-8, so twice the
  // input length always suffices.
  std::string out(in.size() * 2 + 4, '\0');
  char* inp = in.data();
  char* outp = out.data();
  size_t inleft = in.size();
  size_t outleft = out.size();
  // iconv moves both pointers forward and counts both lengths down, which is why it works on a
  // writable copy and on separate variables.
  EXPECT_NE(iconv(cd, &inp, &inleft, &outp, &outleft), static_cast<size_t>(-1));
  iconv_close(cd);
  // What is left of outleft is unused space. For 返回, 6 bytes in and 16 reserved, 4 are written, 12
  // remain and the result is cut to 4.
  out.resize(out.size() - outleft);
  return out;
}

TEST(Texts, AreTheCodePage936FormOfTheirOriginals) {
  using namespace zandor::texts;
  const struct {
    const char* encoded;
    const char* utf8;
  } cases[] = {
      {kMutexName, "Zandor安装包"},
      {kAlreadyRunningText, "Zandor安装包已经运行."},
      {kSystemPromptCaption, "系统提示"},
      {kAppTitle, "Zandor  安装向导"},
      {kChannelLogPrefix, "渠道号："},
      {kOverwriteLogLine, "覆盖安装"},
      {kOverwriteFailedSuffix, "覆盖失败"},
      {kPathErrorText, "安装路径错误，请选择！"},
      {kPathErrorCaption, "提示信息"},
      {kStartLinkName, "启动Zandor.lnk"},
      {kUninstallLinkName, "卸载.lnk"},
      {kUiFontFace, "微软雅黑"},
      {kDamagedPackageText, "安装包已损坏，无法安装。"},
      {kNotEnoughSpaceText, "磁盘空间不足"},
      {kSpaceNeededLabel, "需要空间："},
      {kSpaceFreeLabel, "可用空间："},
      {kUnwrittenQuestionText, "以下文件无法写入，可能正被其他程序使用："},
      {kUnwrittenAdviceText, "请关闭占用它们的程序后点“重试”，或点“忽略”跳过这些文件继续安装。"},
      {kRetryCaption, "重试"},
      {kIgnoreCaption, "忽略"},
      {kInstallDoneText, "安装完成"},
      {kFinishUnwrittenTitle, "安装完成，但有文件未能写入"},
      {kFinishUnwrittenAdvice, "游戏可能无法正常运行，请关闭占用这些文件的程序后重新运行安装程序。"},
      {kInstallToLabel, "安装到："},
      {kInstallPathLabel, "安装位置"},
      {kMoreFilesBefore, "……另有 "},
      {kMoreFilesAfter, " 个文件"},
      {kUrlProtocolName, "URL:Zandor专用链"},
      {kOneClickCaption, "一键安装"},
      {kCustomCaption, "自定义"},
      {kStartInstallCaption, "开始安装"},
      {kBackCaption, "返回"},
      {kCloseName, "关闭"},
      {kInstallPathName, "安装路径"},
      {kBrowseCaption, "浏览"},
      {kCancelCaption, "取消"},
      {kPhaseVerifyingText, "正在校验安装包…"},
      {kPhaseInstallingText, "正在安装…"},
      {kPhaseLinkingText, "正在创建快捷方式…"},
      {kPhaseFinishingText, "正在完成安装…"},
      {kTimeLeftBefore, "剩余时间：约 "},
      {kMinutesAfter, " 分钟"},
      {kSecondsAfter, " 秒"},
      {kRepairingText, "上次安装未完成，正在修复…"},
      {kAutoRunCaption, "开机时自动启动"},
      {kStartGameCaption, "开始游戏"},
      {kHelpText,
       "命令行参数：\n\n/S\t静默安装，不显示任何窗口\n/PASSIVE\t只显示安装进度，无需操作，完成后自动关闭\n"
       "/D=路径\t安装到指定文件夹（必须是最后一个参数，不加引号）\n/DIR=\"路径\"\t同 /D=\n"
       "/NORUN\t安装完成后不启动游戏\n/LOG[=文件]\t把安装过程写入日志文件\n/?\t显示本说明"},
      {kUnknownSwitchText, "无法识别的命令行参数："},
      {kSwitchFolderErrorText, "命令行指定的安装路径无效："},
      {kCancelConfirmText, "确定要取消安装吗？"},
      {kShutdownBlockReason, "正在安装 Zandor，请等待安装完成后再关机。"},
      {kStepFailedText, "安装未能完成。请确认安装位置可以写入、磁盘空间充足后重试，或选择其他安装位置。"},
      {kFreeSpaceAdviceText, "请释放磁盘空间后重试，或选择其他安装位置。"},
      {kLogNamedText, "详细信息已写入日志文件："},
      {kBrowseTitle, "请选择安装位置"},
      {kFolderEmptyText, "请输入安装路径。"},
      {kFolderNetworkText, "不能安装到网络路径，请选择本机磁盘上的文件夹。"},
      {kFolderNoDriveText, "安装路径必须以盘符开头，例如 D:\\Games。"},
      {kFolderRootOnlyText, "请在磁盘下选择一个文件夹，不能直接安装到磁盘根目录。"},
      {kFolderForbiddenCharacterText, "文件夹名称不能包含以下字符：< > : \" / | ? *"},
      {kFolderEmptyNameText, "路径中有空的文件夹名称（连续的反斜杠）。"},
      {kFolderTrailingDotOrSpaceText, "文件夹名称不能以空格或句点结尾。"},
      {kFolderDeviceNameText, "文件夹名称不能是系统保留的设备名（如 CON、NUL、COM1）。"},
      {kFolderNameTooLongText, "文件夹名称过长（每级最多 255 个字符）。"},
      {kFolderMissingDriveText, "找不到该驱动器，请选择存在的磁盘。"},
      {kFolderFileInWayText, "路径中已有同名的文件，无法在那里创建文件夹。"},
      {kFolderNotCreatedText, "无法创建该文件夹，请选择其他位置。"},
      {kUninstallCaption, "Zandor 卸载"},
      {kUninstallConfirmText, "确定要卸载 Zandor 吗？"},
      {kUninstallDoneText, "Zandor 已从您的电脑中卸载。"},
      {kUninstallNothingText, "没有找到已安装的 Zandor，无需卸载。"},
      {kUninstallFailedText, "卸载未能完成："},
      {kUninstallNoLogText, "找不到 Install.log，无法确定哪些文件属于安装，程序文件已保留："},
      {kUninstallInUseText, "以下文件正在使用，无法删除："},
      {kUninstallAtRestartText, "以下内容将在电脑重新启动后删除："},
      {kUninstallKeptFilesText, "以下不属于安装的文件已保留："},
      {kUninstallKeptUserDataText, "您的个人设置已保留："},
      {kUninstallRefusedText, "Install.log 中以下指向安装文件夹之外的行已忽略："},
      {kUninstallMoreText, "……"},
  };
  for (const auto& c : cases) EXPECT_EQ(std::string(c.encoded), ToCp936(c.utf8)) << c.utf8;
}

}  // namespace
