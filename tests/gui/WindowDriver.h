// Drives the real window with its dialogs stood in for, as a user would: keys
// to pick an algorithm, a click to choose a file. Test classes derive from it
// beside QObject and open the window in init(), close it in cleanup().
#pragma once

#include "StandInForm.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

class TWindowDriver {
protected:
    void OpenWindow(TSignatureChecks checks = InstalledSignatureChecks()) {
        FFolder = std::make_unique<QTemporaryDir>();
        FForm = std::make_unique<TStandInForm>(nullptr, std::move(checks));
        FForm->show();
        if (!QTest::qWaitForWindowExposed(FForm.get())) qFatal("the window was not shown");
    }

    void CloseWindow() {
        FForm.reset();
        FFolder.reset();
    }

    template <typename T> T* Child(const char* name) {
        T* child = FForm->findChild<T*>(QString::fromLatin1(name));
        if (!child) qFatal("no component %s", name);
        return child;
    }

    // A file of the test's own folder with these contents.
    QString WriteFile(const QString& name, const QByteArray& contents) {
        const QString path = FFolder->filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(contents) != contents.size())
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }

    void SelectAlgorithmByKeys(int index) {
        auto* combo = Child<QComboBox>("ComboBox1");
        while (combo->currentIndex() < index)
            QTest::keyClick(combo, Qt::Key_Down);
        while (combo->currentIndex() > index)
            QTest::keyClick(combo, Qt::Key_Up);
    }

    // A click into the path box, the dialog confirming fileName.
    void ChooseFileByClick(const QString& fileName) {
        FForm->DialogAnswers.push_back(fileName);
        QTest::mouseClick(Child<QLineEdit>("Edit1"), Qt::LeftButton);
    }

    std::unique_ptr<TStandInForm> FForm;
    std::unique_ptr<QTemporaryDir> FFolder;
};
