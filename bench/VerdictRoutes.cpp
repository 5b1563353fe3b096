// The time from a user's first step to the window's final verdict, by each
// route a published checksum takes: through the controller and the window's
// hashing worker, with a view that stands in for the widgets and a user who
// pastes or copies at the moments the route gives. bench/verdict.sh runs it.
// Usage: vorn_verdict FILE. Checksum files are written beside a link to FILE
// in a folder of the route's own, never beside FILE.
#include "ChecksumController.h"
#include "HashJob.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using TClock = std::chrono::steady_clock;

// The widgets as far as the controller sees them; the verdict's moment is
// recorded.
class TTimedView : public IChecksumView {
public:
    TChecksumController* Controller = nullptr;
    std::string Path, ShownPath, Computed, Expected, Clipboard, File;
    int Selected = 0;
    int Icon = -1;
    TClock::time_point Verdict{};
    THashJob* Running = nullptr;

    void SetWindowTitle(const std::string&) override {}
    void SetAlgorithmList(const std::vector<std::string>&) override {}
    void SelectAlgorithm(int index) override { Selected = index; }
    int SelectedAlgorithm() override { return Selected; }
    std::string PathText() override { return Path; }
    void SetPathText(const std::string& text) override { Path = ShownPath = text; }
    bool PathEdited() override { return Path != ShownPath; }
    bool ChooseFile() override { return true; }
    std::string ChosenFileName() override { return File; }
    void SetChosenFileName(const std::string& fileName) override { File = fileName; }
    void SetComputedText(const std::string& text) override { Computed = text; }
    void ShowIndicator(int iconIndex) override {
        Icon = iconIndex;
        Verdict = TClock::now();
    }
    void HideIndicator() override { Icon = -1; }
    void SetIndicatorHint(const std::string&) override {}
    std::string ExpectedText() override { return Expected; }
    void SetExpectedText(const std::string& text) override {
        if (text == Expected) return;
        Expected = text;
        Controller->Edit3Change();
    }
    void MoveExpectedCaretToEnd() override {}
    void SetExpectedHint(const std::string&) override {}
    std::string ClipboardText() override { return Clipboard; }
    void CancelComputation() override {
        if (Running != nullptr) Running->Cancel();
    }

    void Paste(const std::string& text) {
        Expected = text;
        Controller->Edit3Change();
        Controller->Edit3Paste();
    }
};

struct TRoute {
    const char* Name;
    const char* Algorithm; // the one algorithm the checksum calls for
    // Before the file: what is pasted, copied or written beside it.
    std::function<void(TTimedView&, const std::filesystem::path& folder)> Before;
    // Pasted this long after the file is chosen, while it is read; empty for none.
    std::string PastedDuringRead;
};

constexpr std::chrono::milliseconds PasteDelay(500);

// Runs a route on a fresh window and returns the seconds from its first step
// to the final verdict, and the verdict.
std::pair<double, int> Run(const TRoute& route, const std::filesystem::path& file) {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("vorn-verdict-" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directory(folder);
    const std::filesystem::path link = folder / file.filename();
    std::filesystem::create_symlink(std::filesystem::absolute(file), link);

    TTimedView view;
    bool pasted = route.PastedDuringRead.empty();
    TChecksumController controller(
        view, [] { return std::string(); },
        [&](const std::vector<const THashAlgorithm*>& algorithms, const std::string& fileName) {
            THashJob job(ClassesOf(algorithms), fileName);
            view.Running = &job;
            // The window waits in its event loop; the user pastes meanwhile.
            if (!pasted && !job.WaitFor(PasteDelay)) {
                pasted = true;
                view.Paste(route.PastedDuringRead);
            }
            view.Running = nullptr;
            return job.Result();
        });
    view.Controller = &controller;
    controller.FormCreate();

    const TClock::time_point start = TClock::now();
    if (route.Before) route.Before(view, folder);
    try {
        controller.OpenFile(link.string());
    } catch (const ECancelled&) {
    }
    std::filesystem::remove_all(folder);
    return {std::chrono::duration<double>(view.Verdict - start).count(), view.Icon};
}

std::string DigestOf(const char* algorithm, const std::filesystem::path& file) {
    return FindHashAlgorithm(algorithm)->Class->CalcFile(file.string(), &TFormat_HEX::ClassRef);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: vorn_verdict FILE\n");
        return 2;
    }
    const std::filesystem::path file = argv[1];
    const std::string sha256 = DigestOf("SHA256", file);
    const std::string md5 = DigestOf("MD5", file);
    const std::string wrong64(64, '0');
    const std::string wrong32(32, '0');
    auto paste = [](std::string text) {
        return [text](TTimedView& view, const std::filesystem::path&) { view.Paste(text); };
    };
    const TRoute routes[] = {
        {"SHA-256 pasted, then the file", "SHA256", paste(sha256), {}},
        {"the file, then SHA-256 pasted during the read", "SHA256", {}, sha256},
        {"MD5 pasted, then the file", "MD5", paste(md5), {}},
        {"a wrong SHA-256 pasted, then the file", "SHA256", paste(wrong64), {}},
        {"a wrong MD5 pasted, then the file", "MD5", paste(wrong32), {}},
        {"SHA-256 on the clipboard, then the file",
         "SHA256",
         [&](TTimedView& view, const std::filesystem::path&) { view.Clipboard = sha256; },
         {}},
        {"the file beside its SHA256SUMS",
         "SHA256",
         [&](TTimedView&, const std::filesystem::path& folder) {
             std::ofstream(folder / "SHA256SUMS")
                 << sha256 << "  " << file.filename().string() << "\n";
         },
         {}},
        // Every claim is computed in the one read; the slower tool's time bounds it.
        {"the file beside SHA256SUMS and a wrong NAME.md5",
         "SHA256",
         [&](TTimedView&, const std::filesystem::path& folder) {
             const std::string name = file.filename().string();
             std::ofstream(folder / "SHA256SUMS") << sha256 << "  " << name << "\n";
             std::ofstream(folder / (name + ".md5")) << wrong32 << "  " << name << "\n";
         },
         {}},
    };
    for (const TRoute& route : routes) {
        const auto [seconds, icon] = Run(route, file);
        std::printf("%s\t%s\t%.2f\t%s\n", route.Name, route.Algorithm, seconds,
                    icon == 0   ? "match"
                    : icon == 1 ? "mismatch"
                                : "none");
    }
}
