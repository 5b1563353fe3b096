// The time from a user's first step to the window's final verdict, by each
// route a published checksum takes: through the controller and the window's
// hashing worker, with a view that stands in for the widgets and a user who
// pastes or copies at the moments the route gives. bench/verdict.sh runs it.
// Usage: vorn_verdict FILE [GPG_HOME KEY_FILE]. Checksum files are written
// beside a link to FILE in a folder of the route's own, never beside FILE.
// With GPG_HOME, whose key signs a SHA256SUMS, and KEY_FILE, its public key,
// trusted as the user's own for the run, the signed routes run too: their
// signatures are checked with gpgv as the window checks them.
#include "ChecksumController.h"
#include "HashJob.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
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
    TSignatureLine Signature;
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
    void SetSignatureLine(const TSignatureLine& line) override { Signature = line; }
    std::string ChooseKeyFile() override { return {}; }
    bool ConfirmKeyTrust(const std::string&, const std::string&) override { return false; }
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
    // Written beside the file before the clock starts: what a publisher
    // serves beside it; empty for nothing.
    std::function<void(const std::filesystem::path& folder)> Served;
    // Before the file: what is pasted, copied or written beside it.
    std::function<void(TTimedView&, const std::filesystem::path& folder)> Before;
    // Pasted this long after the file is chosen, while it is read; empty for none.
    std::string PastedDuringRead;
};

constexpr std::chrono::milliseconds PasteDelay(500);

// How a route ended: the seconds from its first step to the final verdict,
// the verdict's icon and the signature line's kind, if it shows.
struct TEnd {
    double Seconds;
    int Icon;
    std::optional<TSignatureLineKind> Signature;
};

// Runs a route on a fresh window, its signatures checked with settings.
TEnd Run(const TRoute& route, const std::filesystem::path& file,
         const TSignatureSettings& settings) {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("vorn-verdict-" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directory(folder);
    const std::filesystem::path link = folder / file.filename();
    std::filesystem::create_symlink(std::filesystem::absolute(file), link);
    if (route.Served) route.Served(folder);

    TTimedView view;
    bool pasted = route.PastedDuringRead.empty();
    TChecksumController controller(
        view, [] { return std::string(); },
        [&](const std::vector<const THashAlgorithm*>& algorithms, const std::string& fileName,
            IReadTee* tee) {
            THashJob job(ClassesOf(algorithms), fileName, DefaultReadSize, tee);
            view.Running = &job;
            // The window waits in its event loop; the user pastes meanwhile.
            if (!pasted && !job.WaitFor(PasteDelay)) {
                pasted = true;
                view.Paste(route.PastedDuringRead);
            }
            view.Running = nullptr;
            return job.Result();
        },
        {[&](const std::string& path, std::string contents) {
             return CheckChecksumFileBytes(path, std::move(contents), settings);
         },
         [&](const std::string& path, TReadWatch& watch) {
             return CheckDownloadSignature(path, settings, &watch);
         },
         [&](const std::string& path) {
             return std::make_unique<TDownloadSignatureCheck>(path, settings);
         },
         {}});
    view.Controller = &controller;
    controller.FormCreate();

    const TClock::time_point start = TClock::now();
    if (route.Before) route.Before(view, folder);
    try {
        controller.OpenFile(link.string());
    } catch (const ECancelled&) {
    }
    std::filesystem::remove_all(folder);
    std::optional<TSignatureLineKind> signature;
    if (!view.Signature.Text.empty()) signature = view.Signature.Kind;
    return {std::chrono::duration<double>(view.Verdict - start).count(), view.Icon, signature};
}

std::string VerdictName(const TEnd& end) {
    std::string name = end.Icon == 0 ? "match" : end.Icon == 1 ? "mismatch" : "none";
    if (end.Signature == TSignatureLineKind::Good) name += ", signed";
    if (end.Signature == TSignatureLineKind::Warning || end.Signature == TSignatureLineKind::Bad)
        name += ", signature refused";
    return name;
}

std::string DigestOf(const char* algorithm, const std::filesystem::path& file) {
    return FindHashAlgorithm(algorithm)->Class->CalcFile(file.string(), &TFormat_HEX::ClassRef);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2 && argc != 4) {
        std::fprintf(stderr, "usage: vorn_verdict FILE [GPG_HOME KEY_FILE]\n");
        return 2;
    }
    const std::filesystem::path file = argv[1];
    const std::string gpgHome = argc == 4 ? argv[2] : "";
    TSignatureSettings settings = InstalledSignatureSettings(InstalledDataFolder());
    settings.UserKeysFolder.clear(); // the bench trusts no key of the user's
    if (!gpgHome.empty()) settings.UserKeyrings.push_back(argv[3]);
    const std::string sha256 = DigestOf("SHA256", file);
    const std::string md5 = DigestOf("MD5", file);
    const std::string wrong64(64, '0');
    const std::string wrong32(32, '0');
    auto paste = [](std::string text) {
        return [text](TTimedView& view, const std::filesystem::path&) { view.Paste(text); };
    };
    const std::string name = file.filename().string();
    // A detached signature of path by GPG_HOME's key, in path + suffix.
    auto sign = [&](const std::filesystem::path& path, const char* suffix) {
        const std::string command = "gpg --homedir '" + gpgHome +
                                    "' --batch --quiet --armor --detach-sign --output '" +
                                    path.string() + suffix + "' '" + path.string() + "'";
        if (std::system(command.c_str()) != 0) std::fprintf(stderr, "gpg could not sign\n");
    };
    const TRoute routes[] = {
        {"SHA-256 pasted, then the file", "SHA256", {}, paste(sha256), {}},
        {"the file, then SHA-256 pasted during the read", "SHA256", {}, {}, sha256},
        {"MD5 pasted, then the file", "MD5", {}, paste(md5), {}},
        {"a wrong SHA-256 pasted, then the file", "SHA256", {}, paste(wrong64), {}},
        {"a wrong MD5 pasted, then the file", "MD5", {}, paste(wrong32), {}},
        {"SHA-256 on the clipboard, then the file",
         "SHA256",
         {},
         [&](TTimedView& view, const std::filesystem::path&) { view.Clipboard = sha256; },
         {}},
        {"the file beside its SHA256SUMS",
         "SHA256",
         {},
         [&](TTimedView&, const std::filesystem::path& folder) {
             std::ofstream(folder / "SHA256SUMS")
                 << sha256 << "  " << file.filename().string() << "\n";
         },
         {}},
        // Every claim is computed in the one read; the slower tool's time bounds it.
        {"the file beside SHA256SUMS and a wrong NAME.md5",
         "SHA256",
         {},
         [&](TTimedView&, const std::filesystem::path& folder) {
             std::ofstream(folder / "SHA256SUMS") << sha256 << "  " << name << "\n";
             std::ofstream(folder / (name + ".md5")) << wrong32 << "  " << name << "\n";
         },
         {}},
        // Served signed, as Debian serves its images: the signature is
        // checked before the read, the verdict needs the one read.
        {"the file beside SHA256SUMS and SHA256SUMS.sign",
         "SHA256",
         [&](const std::filesystem::path& folder) {
             const std::filesystem::path sums = folder / "SHA256SUMS";
             std::ofstream(sums) << sha256 << "  " << name << "\n";
             sign(sums, ".sign");
         },
         {},
         {}},
        // Served signed itself, as Arch Linux serves its images: gpgv takes
        // the bytes of the one read as the hash does, and the verdict comes
        // with its answer; the read goes at the pace of gpgv, whose own digest
        // of its standard input is the slower of the two.
        {"the file beside SHA256SUMS and NAME.sig",
         "SHA256",
         [&](const std::filesystem::path& folder) {
             std::ofstream(folder / "SHA256SUMS") << sha256 << "  " << name << "\n";
             sign(folder / name, ".sig");
         },
         {},
         {}},
    };
    for (const TRoute& route : routes) {
        if (route.Served && gpgHome.empty()) continue;
        const TEnd end = Run(route, file, settings);
        std::printf("%s\t%s\t%.2f\t%s\n", route.Name, route.Algorithm, end.Seconds,
                    VerdictName(end).c_str());
    }
}
