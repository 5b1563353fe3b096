// The checksum-file view: every file a checksum file lists, checked on a
// worker, one row per checksum line with its state, the live tally, the
// verdict, and the report to copy. A window of its own beside the main one.
#pragma once

#include "CheckRows.h"

#include <QAbstractTableModel>
#include <QDialog>
#include <QElapsedTimer>
#include <QSortFilterProxyModel>

#include <memory>
#include <string>

class QCheckBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QTableView;
class QTimer;

// The rows as a table: name, size, algorithm, state.
class TCheckRowModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    enum TColumn { NameColumn, SizeColumn, AlgorithmColumn, StateColumn, ColumnCount };
    // The value a column sorts by.
    static constexpr int SortRole = Qt::UserRole;
    // Whether a row is verified, for the filter.
    static constexpr int VerifiedRole = Qt::UserRole + 1;

    explicit TCheckRowModel(const TCheckRows& rows, QObject* parent = nullptr)
        : QAbstractTableModel(parent), FRows(rows) {}

    // Shows what changed in the rows since the last call.
    void Show(const TCheckRows::TChange& change);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    const TCheckRows& FRows;
    int FShown = 0; // rows the view knows of
};

// Hides the verified rows when asked.
class TVerifiedFilter final : public QSortFilterProxyModel {
    Q_OBJECT
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;
    void SetHideVerified(bool hide);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    bool FHideVerified = false;
};

class TChecksumFileView : public QDialog {
    Q_OBJECT
public:
    // Starts checking sumFile; the row of markedFile (the main window's file,
    // may be empty) is marked. Names are the system's bytes.
    TChecksumFileView(const std::string& sumFile, const std::string& markedFile,
                      QWidget* parent = nullptr);
    ~TChecksumFileView() override;

    const TCheckRows& Rows() const { return FRows; }
    bool Running() const { return FRun != nullptr; }

protected:
    // Asks the user whether to read the files outside the folder; tests stand in.
    virtual bool ConfirmReadingElsewhere(const QString& question);
    // Closed or dismissed, the view cancels its check: its worker need not
    // finish a long read for nobody.
    void closeEvent(QCloseEvent* event) override;
    void done(int result) override;

private:
    // A check of the checksum file; its end is shown at once, not at the
    // timer's next tick.
    std::unique_ptr<TCheckRun> NewRun(TElsewhere elsewhere);
    // The controls of a check that has just started.
    void ShowStarted();
    // Moves the check's news into the rows, at the timer's pace, and shows
    // them at the screen's.
    void TakeNews();
    void ShowTally();
    void CopyChecksums();
    void CopyReport();
    void CheckElsewhere();

    const std::string FSumFile;
    TCheckRows FRows;
    int FLines = 0; // the checksum file's lines, for the overall progress
    std::unique_ptr<TCheckRun> FRun;
    TCheckNews FNews; // its room kept from one look to the next
    TCheckRowModel* FModel;
    TVerifiedFilter* FFilter;
    QTimer* FTimer;
    QElapsedTimer FSinceShown;
    QLabel* FSignature;
    QTableView* FTable;
    QCheckBox* FHideVerified;
    QLabel* FSummary;
    QProgressBar* FProgress;
    QPushButton* FCancel;
    QLabel* FVerdict;
    QPushButton* FCheckElsewhere;
};
