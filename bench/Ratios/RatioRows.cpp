/*
 * Holds the fixed list of table rows and picks from it by name. selectRows walks the list rather
 * than the names given, so their order and repeats do not affect the result.
 */
#include "RatioRows.h"

#include <set>

namespace ratios {

// bench/README.md says what each benchmark times as ours and as its peer; keep the two in step.
const std::vector<RatioRow>& ratioRows()
{
    // Fields are given in RatioRow's member order; rows that stop at the unit keep the default
    // counters "ours" and "peer". Two rows may name the same benchmark and differ only in a
    // counter, as the two export rows do.
    static const std::vector<RatioRow> rows {
        { "camera-frame-vs-memcpy", "Tavik/TavikCameraScreenBench", "CameraFrameDeviceScale", 10, "ms" },
        { "camera-frame-window-vs-memcpy", "Tavik/TavikCameraScreenBench", "CameraFrameWindowScale", 4, "ms" },
        { "toast-frame-vs-memcpy", "Launcher/LauncherBench", "AlbumsToastFrame", 2, "ms" },
        { "still-vs-libjpeg-turbo", "Tavik/TavikCaptureBench", "BM_TakePhotoToDelivery", 1.2, "ms" },
        { "export-vs-ffmpeg", "Tavik/TavikEditorBench", "BM_EditorExport1080x1920_vs_FFmpeg", 0.85, "s" },
        { "export-vs-x264", "Tavik/TavikEditorBench", "BM_EditorExport1080x1920_vs_FFmpeg", 1.05, "s", "ours", "peer_x264" },
        { "first-frame-after-appear", "Tavik/TavikCaptureBench", "BM_FirstPreviewFrameAfterAppear", 1, "ms" },
        { "recording-drops-60s", "AVFoundation/RecordingDropsBench", "BM_RecordingDropsOnTwoCores", 0, "frames" },
        { "entry-filtered-out", "Launcher/LauncherBench", "EntryInAFilteredProcess", 200, "ns" },
        { "drawing-move-vs-memcpy", "Tavik/TavikEditorBench", "BM_DrawingTouchMove_vs_Memcpy", 3, "us" },
        { "emoji-1024", "Pickers/PickerBench", "ChooseEmoji", 1, "ms" },
        { "emoji-1024-memory", "Pickers/PickerBench", "ChooseEmoji", 1, "MB", "ours_MB", "peer_MB" },
    };
    return rows;
}

std::vector<RatioRow> selectRows(const std::vector<std::string>& names, std::string& unknown)
{
    std::set<std::string> wanted(names.begin(), names.end());
    std::vector<RatioRow> rows;
    // erase returns 1 for a name still wanted, so names left afterwards match no row. Row names
    // must stay unique, since a second row of the same name would not be selected.
    for (const RatioRow& row : ratioRows())
        if (names.empty() || wanted.erase(row.name))
            rows.push_back(row);
    if (!wanted.empty()) {
        // Of several unknown names only the first in sorted order is reported.
        unknown = *wanted.begin();
        return {};
    }
    return rows;
}

} // namespace ratios
