// A recording view that behaves like the window, and the controller over it
// with a file to hash: the fixtures of the controller's tests.
#pragma once

#include "TestSupport.h"
#include "ChecksumController.h"
#include "HashJob.h"

#include <functional>
#include <numeric>
#include <string>
#include <vector>

// The expected box raises Edit3Change when its text changes, the dialog
// answers as scripted.
class TFakeView : public IChecksumView {
public:
    // The window's state.
    std::string Title, Path, ShownPath, Computed, Expected, IndicatorHint, ExpectedHint, Clipboard;
    std::vector<std::string> Algorithms;
    int Selected = -1;
    int Indicator = -1; // -1 hidden, else the icon shown
    std::size_t Caret = 0;
    // The dialog's scripted answer and its last confirmed file.
    bool ConfirmDialog = true;
    std::string DialogFile, ConfirmedFile;
    // Every view operation that changes what the window shows, in order; the
    // hints are kept above only.
    std::vector<std::string> Calls;
    bool CancelAsked = false;
    TSignatureLine Signature;
    // The key file dialog's scripted answer, and the confirmation's, and
    // what the confirmation showed.
    std::string KeyFileAnswer;
    bool ConfirmKey = true;
    std::string ShownFingerprint, ShownUserId;
    TChecksumController* Controller = nullptr;

    void SetWindowTitle(const std::string& text) override {
        Calls.push_back("SetWindowTitle");
        Title = text;
    }
    void SetAlgorithmList(const std::vector<std::string>& names) override {
        Calls.push_back("SetAlgorithmList");
        Algorithms = names;
    }
    void SelectAlgorithm(int index) override {
        Calls.push_back("SelectAlgorithm " + std::to_string(index));
        Selected = index;
    }
    int SelectedAlgorithm() override { return Selected; }
    std::string PathText() override { return Path; }
    void SetPathText(const std::string& text) override {
        Calls.push_back("SetPathText " + text);
        Path = ShownPath = text;
    }
    bool PathEdited() override { return Path != ShownPath; }
    bool ChooseFile() override {
        Calls.push_back("ChooseFile");
        if (ConfirmDialog) ConfirmedFile = DialogFile;
        return ConfirmDialog;
    }
    std::string ChosenFileName() override { return ConfirmedFile; }
    void SetChosenFileName(const std::string& fileName) override {
        Calls.push_back("SetChosenFileName " + fileName);
        ConfirmedFile = fileName;
    }
    void SetComputedText(const std::string& text) override {
        Calls.push_back("SetComputedText " + text);
        Computed = text;
    }
    void ShowIndicator(int iconIndex) override {
        Calls.push_back("ShowIndicator " + std::to_string(iconIndex));
        Indicator = iconIndex;
    }
    void HideIndicator() override {
        Calls.push_back("HideIndicator");
        Indicator = -1;
    }
    void SetIndicatorHint(const std::string& text) override { IndicatorHint = text; }
    void SetExpectedHint(const std::string& text) override { ExpectedHint = text; }
    std::string ClipboardText() override { return Clipboard; }
    void CancelComputation() override { CancelAsked = true; }
    void SetSignatureLine(const TSignatureLine& line) override { Signature = line; }
    std::string ChooseKeyFile() override { return KeyFileAnswer; }
    bool ConfirmKeyTrust(const std::string& fingerprint, const std::string& userId) override {
        ShownFingerprint = fingerprint;
        ShownUserId = userId;
        return ConfirmKey;
    }
    std::string ExpectedText() override { return Expected; }
    void SetExpectedText(const std::string& text) override {
        Calls.push_back("SetExpectedText " + text);
        if (text == Expected) return;
        Expected = text;
        Controller->Edit3Change();
    }
    void MoveExpectedCaretToEnd() override {
        Calls.push_back("MoveExpectedCaretToEnd");
        Caret = Expected.size();
    }

    // The user types into the expected box.
    void Type(const std::string& text) {
        Expected = text;
        Controller->Edit3Change();
    }
    // The user pastes text into the empty expected box.
    void Paste(const std::string& text) {
        Expected = text;
        Controller->Edit3Change();
        Controller->Edit3Paste();
    }
};

// A tee that counts the bytes it passes on; when asked, it cancels the read
// after its first chunk as the window's worker does: the tee is stopped and
// the read ends in ECancelled.
class TCountingTee final : public IReadTee {
public:
    TCountingTee(IReadTee& tee, std::int64_t& bytes, bool cancel)
        : FTee(tee), FBytes(bytes), FCancel(cancel) {}
    void Take(std::string_view bytes) override {
        FBytes += static_cast<std::int64_t>(bytes.size());
        FTee.Take(bytes);
        if (FCancel) {
            FTee.Stop();
            throw ECancelled();
        }
    }
    void End() override { FTee.End(); }
    void Stop() override { FTee.Stop(); }

private:
    IReadTee& FTee;
    std::int64_t& FBytes;
    bool FCancel;
};

// The controller over the fake view, a file "abc.txt" holding "abc" in a
// folder of its own, a hasher that records every read, and signature checks
// that are counted.
class TSession {
public:
    TSession()
        : Abc("abc", "abc.txt"),
          Controller(
              View, [] { return "Title"; },
              [this](const std::vector<const THashAlgorithm*>& algorithms,
                     const std::string& fileName, IReadTee* tee) {
                  Reads.push_back(std::accumulate(
                      algorithms.begin() + 1, algorithms.end(), std::string(algorithms[0]->Name),
                      [](std::string names, const THashAlgorithm* algorithm) {
                          return names + " " + algorithm->Name;
                      }));
                  if (Reads.size() == InterruptedRead) {
                      View.CancelAsked = false;
                      DuringRead();
                      if (View.CancelAsked) throw ECancelled();
                  }
                  if (Reads.size() == CancelledRead) throw ECancelled();
                  if (tee == nullptr) return HashFileHere(algorithms, fileName, nullptr);
                  TeeBytes = 0;
                  TCountingTee counted(*tee, TeeBytes, CancelInTee);
                  return HashFileHere(algorithms, fileName, &counted);
              },
              {[this](const std::string& path, std::string contents) {
                   ++SignatureChecks;
                   ReadsBeforeCheck = Reads.size();
                   if (!StandInSignature)
                       return CheckChecksumFileBytes(path, std::move(contents), SignatureSettings);
                   TCheckedChecksumFile checked;
                   checked.Contents = std::move(contents);
                   checked.Signature = StandInSignature(path.substr(path.rfind('/') + 1));
                   return checked;
               },
               [this](const std::string& path, TReadWatch& watch) {
                   ++DownloadChecks;
                   return StandInDownloadSignature
                              ? StandInDownloadSignature()
                              : CheckDownloadSignature(path, SignatureSettings, &watch);
               },
               [this](const std::string& path) {
                   // A stand-in outcome comes from the check with a read of its own.
                   if (StandInDownloadSignature) return std::unique_ptr<TDownloadSignatureCheck>{};
                   ++DownloadCheckStarts;
                   return std::make_unique<TDownloadSignatureCheck>(path, SignatureSettings);
               },
               UserKeysFolder()}) {
        View.Controller = &Controller;
        Controller.FormCreate();
        View.Calls.clear();
    }

    void PickAlgorithm(int row) {
        View.Selected = row;
        Controller.ComboBox1Change();
    }
    void PickAlgorithm(const char* name) {
        PickAlgorithm(static_cast<int>(FindHashAlgorithm(name) - HashAlgorithms.data()));
    }
    void ChooseFile(const std::string& file) {
        View.DialogFile = file;
        View.ConfirmDialog = true;
        Controller.Edit1Click();
    }
    std::string SelectedName() const { return View.Algorithms.at(View.Selected); }
    // Where the keys the user trusts go: beside abc.txt.
    std::string UserKeysFolder() const { return (Abc.Folder() / "own-keys").string(); }

    // Each read of a file: the names of the algorithms computed from it together.
    std::vector<std::string> Reads;
    // The read, counted from 1, that the user cancels; 0 for none.
    std::size_t CancelledRead = 0;
    // The read, counted from 1, during which DuringRead runs, as the user's
    // input does while the window waits for the worker; it ends in ECancelled
    // when the controller cancels it.
    std::size_t InterruptedRead = 0;
    std::function<void()> DuringRead;
    // The outcome that stands for gpgv's, by the checksum file's name; when
    // unset, gpgv checks with SignatureSettings.
    std::function<TSignatureOutcome(const std::string& name)> StandInSignature;
    TSignatureSettings SignatureSettings;
    int SignatureChecks = 0;
    // The outcome that stands for gpgv's over the file itself, if set.
    std::function<TSignatureOutcome()> StandInDownloadSignature;
    int DownloadChecks = 0;
    // Checks of the file's own signature over the bytes of a read, and the
    // bytes the reads passed on to them.
    int DownloadCheckStarts = 0;
    std::int64_t TeeBytes = 0; // of the last read
    bool CancelInTee = false;  // the user cancels each read after its first chunk
    std::size_t ReadsBeforeCheck = 0; // how many reads the last check came after
    TFakeView View;
    TempFile Abc;
    TChecksumController Controller;
};
