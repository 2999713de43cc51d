/*
 * Turns text or a picture of a window into a host file and reports failure as a string, where
 * empty means success. Both kinds of output end in writeBytes, which checks the target folder
 * before it opens the file. The picture is rendered, encoded and then written, and the first step
 * that fails ends the job with its own message.
 */
#include "Screenshot.h"

#include <ImageIO/PNGCodec.h>
#include <UIKit/UIFrameLoop.h>
#include <UIKit/UIWindow.h>

#include <filesystem>
#include <fstream>

std::string checkOutputFolder(const std::string& command, const std::string& hostPath)
{
    if (hostPath.empty())
        return command + ": no file name";
    auto folder = std::filesystem::path(hostPath).parent_path();
    std::error_code ec;
    // A bare name such as shot.png has an empty parent path, so it passes without a lookup. With
    // the error_code overload a failed lookup reads as a missing folder instead of throwing.
    if (!folder.empty() && !std::filesystem::is_directory(folder, ec))
        return command + ": the folder '" + folder.string() + "' does not exist";
    return {};
}

namespace {

std::string writeBytes(const std::string& command, const std::string& hostPath, const char* data, size_t size)
{
    if (auto problem = checkOutputFolder(command, hostPath); !problem.empty())
        return problem;
    std::ofstream out(hostPath, std::ios::binary | std::ios::trunc);
    out.write(data, static_cast<std::streamsize>(size));
    out.close();
    // Tested after close, so that a failed open, write or final flush all end in this message.
    if (!out)
        return command + ": cannot write '" + hostPath + "'";
    return {};
}

} // namespace

std::string writeTextFile(const std::string& command, const std::string& hostPath, const std::string& text)
{
    return writeBytes(command, hostPath, text.data(), text.size());
}

std::string writeWindowPNG(UIWindow& window, double scale, const std::string& hostPath)
{
    // Checked before rendering, so that a bad path costs no drawing or encoding.
    if (auto problem = checkOutputFolder("screenshot", hostPath); !problem.empty())
        return problem;
    auto image = UIWindowRenderImage(window, scale);
    if (!image)
        return "screenshot: the window is empty";
    auto png = imageio::encodePNG(*image);
    if (!png)
        return "screenshot: " + png.error().message;
    const auto& bytes = png.value();
    return writeBytes("screenshot", hostPath, reinterpret_cast<const char*>(bytes.data()), bytes.size());
}
