// The real window with its modal dialogs stood in for: the open-file
// dialog answers from a queue, and error boxes are recorded. Either dialog is
// shown for real when asked to. The dialogs of trusting a key answer that
// the user cancelled, and count their runs.
#pragma once

#include "MainWindow.h"

#include <deque>
#include <optional>
#include <vector>

class TStandInForm : public TForm1 {
public:
    using TForm1::TForm1;

    struct TErrorBox {
        QString Title;
        QString Text;
    };

    // The files the user confirms in turn; an empty name for a cancelled dialog.
    std::deque<QString> DialogAnswers;
    int DialogRuns = 0;
    std::vector<TErrorBox> ErrorBoxes;
    bool ShowRealErrorBox = false;
    bool ShowRealOpenDialog = false;
    int KeyFileDialogRuns = 0;

protected:
    std::optional<QString> ExecuteOpenDialog() override {
        ++DialogRuns;
        if (ShowRealOpenDialog) return TForm1::ExecuteOpenDialog();
        if (DialogAnswers.empty()) return std::nullopt;
        const QString answer = DialogAnswers.front();
        DialogAnswers.pop_front();
        if (answer.isEmpty()) return std::nullopt;
        return answer;
    }

    std::optional<QString> ExecuteKeyFileDialog() override {
        ++KeyFileDialogRuns;
        return std::nullopt;
    }
    bool ExecuteKeyTrustDialog(const QString&, const QString&) override { return false; }

    void ShowErrorBox(const QString& title, const QString& text) override {
        ErrorBoxes.push_back({title, text});
        if (ShowRealErrorBox) TForm1::ShowErrorBox(title, text);
    }
};
