/*
 * Shows the check of a whole checksum file as a live table with progress and a verdict. A
 * TCheckRun does the work; its callback and a timer both lead to TakeNews, which applies the news
 * to FRows and, at most about every 100 ms, lets the model announce the changes and ShowTally
 * redraw the rest. FRows is the single source for table, tally, report and clipboard, and runs
 * ahead of what the model has announced. FRun is dropped when its summary arrives. A second run,
 * for files outside the folder, updates the same rows.
 */
#include "ChecksumFileView.h"

#include "ChecksumFileOffer.h"
#include "Components.h"
#include "FileNames.h"

#include <QApplication>
#include <QBrush>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QFont>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QPalette>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <filesystem>

namespace {

// Often enough for the eye, seldom enough that ten thousand small files
// make a few dozen repaints, not ten thousand. The news are taken more often.
constexpr std::chrono::milliseconds ShowPeriod{100};

QString Text(const std::string& text) {
    return QString::fromStdString(text);
}

// Shared by the state column and the final verdict, so both use the same green and red.
const QColor PassColour(0x1b, 0x7f, 0x2a);
const QColor FailColour(0xc0, 0x10, 0x10);

QColor StateColour(TRowState state) {
    switch (state) {
    case TRowState::Verified:
        return PassColour;
    case TRowState::VerifiedWeak:
        return QColor(0x9a, 0x66, 0x00);
    case TRowState::Mismatch:
    case TRowState::Unreadable:
        return FailColour;
    default:
        // An invalid colour means no colour of its own; data() tests for it and leaves the view's
        // default.
        return {};
    }
}

} // namespace

// Changed rows come as a half-open range, while Qt wants the last row included: 3 to 7 is
// announced as rows 3 to 6. FRows already holds the new rows at this point, so FShown is what
// makes the model appear to grow: it must change between beginInsertRows and endInsertRows. From
// 10 to 13 rows, the inserted rows are 10 to 12.
void TCheckRowModel::Show(const TCheckRows::TChange& change) {
    if (change.FirstChanged < change.EndChanged)
        emit dataChanged(index(static_cast<int>(change.FirstChanged), 0),
                         index(static_cast<int>(change.EndChanged) - 1, ColumnCount - 1));
    const int rows = static_cast<int>(FRows.Rows().size());
    if (rows > FShown) {
        beginInsertRows({}, FShown, rows - 1);
        FShown = rows;
        endInsertRows();
    }
}

// Counts announced rows, not those in FRows, which may be ahead between two repaints. A valid
// parent has no children, as the table is flat.
int TCheckRowModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : FShown;
}

int TCheckRowModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant TCheckRowModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= FShown) return {};
    const TCheckRow& row = FRows.Rows()[static_cast<std::size_t>(index.row())];
    switch (role) {
    case Qt::DisplayRole:
        switch (index.column()) {
        case NameColumn:
            return ReadableFileName(row.FileName);
        case SizeColumn:
            // A negative size stands for one not known and shows as blank.
            return row.Size < 0 ? QString() : QLocale().toString(row.Size);
        case AlgorithmColumn:
            return Text(row.Algorithm);
        case StateColumn:
            return Text(StateText(row));
        }
        break;
    case SortRole:
        switch (index.column()) {
        case NameColumn:
            return ReadableFileName(row.FileName);
        case SizeColumn:
            // The number itself, since as text "10" would sort before "9". Unknown sizes are
            // negative and come first in ascending order.
            return QVariant::fromValue<qint64>(row.Size);
        case AlgorithmColumn:
            return Text(row.Algorithm);
        case StateColumn:
            // Orders by state first and by percentage within a state: state value 2 at 45 percent
            // gives 2045. This holds while Percent stays below 1000.
            return static_cast<int>(row.State) * 1000 + row.Percent;
        }
        break;
    // Read by TVerifiedFilter through the model, so the filter needs no access to FRows.
    case VerifiedRole:
        return IsVerified(row.State);
    case Qt::TextAlignmentRole:
        if (index.column() == SizeColumn)
            return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
        break;
    case Qt::ForegroundRole:
        if (index.column() == StateColumn && StateColour(row.State).isValid())
            return QBrush(StateColour(row.State));
        break;
    case Qt::FontRole:
        // Bold marks the main window's file in every column, and the tooltip says why.
        if (row.Marked) {
            QFont font;
            font.setBold(true);
            return font;
        }
        break;
    case Qt::ToolTipRole:
        return Text(ChecksumsText(row) + (row.Marked ? "\nthe file of the main window" : ""));
    }
    return {};
}

QVariant TCheckRowModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    switch (section) {
    case NameColumn:
        return QStringLiteral("Name");
    case SizeColumn:
        return QStringLiteral("Size");
    case AlgorithmColumn:
        return QStringLiteral("Algorithm");
    case StateColumn:
        return QStringLiteral("State");
    }
    return {};
}

// The stored flag alone changes nothing on screen; invalidateFilter makes the proxy ask
// filterAcceptsRow again for the rows.
void TVerifiedFilter::SetHideVerified(bool hide) {
    FHideVerified = hide;
    invalidateFilter();
}

// The result depends on the row's state, so with the box ticked a row can leave the table during
// the check, once the model announces it as verified.
bool TVerifiedFilter::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const {
    return !FHideVerified || !sourceModel()
                                  ->index(sourceRow, 0, sourceParent)
                                  .data(TCheckRowModel::VerifiedRole)
                                  .toBool();
}

// The run is started among the initialisers and its callback captures this, which works because
// TakeNews is queued: it cannot run before control is back in the event loop, when the widgets
// exist. NewRun reads FSumFile, so that member has to be initialised before FRun.
TChecksumFileView::TChecksumFileView(const std::string& sumFile, const std::string& markedFile,
                                     QWidget* parent)
    : QDialog(parent), FSumFile(sumFile), FRows(sumFile, markedFile),
      // The check starts first, and the window is built while it runs.
      FRun(NewRun(TElsewhere::Refuse)), FModel(new TCheckRowModel(FRows, this)),
      FFilter(new TVerifiedFilter(this)), FTimer(new QTimer(this)) {
    setObjectName(QStringLiteral("ChecksumFileView"));
    setWindowTitle(QStringLiteral("Check of %1")
                       .arg(ReadableFileName(std::filesystem::path(sumFile).filename().string())));
    setSizeGripEnabled(true);
    resize(720, 460);

    FSignature = new QLabel(this);
    FSignature->setObjectName(QStringLiteral("Signature"));
    // Takes no room until ShowTally finds a signature text to show.
    FSignature->hide();

    FFilter->setSourceModel(FModel);
    // Sorting goes by SortRole instead of the displayed text, so sizes and states compare as
    // numbers.
    FFilter->setSortRole(TCheckRowModel::SortRole);
    FTable = new QTableView(this);
    FTable->setObjectName(QStringLiteral("Rows"));
    FTable->setModel(FFilter);
    FTable->setSortingEnabled(true);
    FTable->sortByColumn(-1, Qt::AscendingOrder); // the order of the lines until asked
    FTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    FTable->setSelectionMode(QAbstractItemView::SingleSelection);
    FTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FTable->verticalHeader()->hide();
    FTable->horizontalHeader()->setSectionResizeMode(TCheckRowModel::NameColumn,
                                                     QHeaderView::Stretch);
    FTable->setColumnWidth(TCheckRowModel::StateColumn, 220);

    FHideVerified = new QCheckBox(QStringLiteral("Hide verified"), this);
    FHideVerified->setObjectName(QStringLiteral("HideVerified"));
    auto* copyChecksums = new QPushButton(QStringLiteral("Copy checksums"), this);
    copyChecksums->setObjectName(QStringLiteral("CopyChecksums"));
    copyChecksums->setToolTip(
        QStringLiteral("Copy the selected row's expected and computed checksums"));
    auto* copyReport = new QPushButton(QStringLiteral("Copy report"), this);
    copyReport->setObjectName(QStringLiteral("CopyReport"));
    auto* tools = new QHBoxLayout;
    tools->addWidget(FHideVerified);
    tools->addStretch();
    tools->addWidget(copyChecksums);
    tools->addWidget(copyReport);

    FSummary = new QLabel(this);
    FSummary->setObjectName(QStringLiteral("Summary"));
    FProgress = new QProgressBar(this);
    FProgress->setObjectName(QStringLiteral("Progress"));
    FCancel = new QPushButton(QStringLiteral("Cancel"), this);
    FCancel->setObjectName(QStringLiteral("Cancel"));
    auto* progress = new QHBoxLayout;
    progress->addWidget(FProgress, 1);
    progress->addWidget(FCancel);

    FVerdict = new QLabel(this);
    FVerdict->setObjectName(QStringLiteral("Verdict"));
    FVerdict->setWordWrap(true);
    FVerdict->setTextInteractionFlags(Qt::TextSelectableByMouse);
    FCheckElsewhere = new QPushButton(this);
    FCheckElsewhere->setObjectName(QStringLiteral("CheckElsewhere"));
    FCheckElsewhere->hide();
    auto* close = new QPushButton(QStringLiteral("Close"), this);
    close->setObjectName(QStringLiteral("Close"));
    // Enter closes the view; no other button takes it.
    for (QPushButton* button : findChildren<QPushButton*>())
        button->setAutoDefault(false);
    // The loop above reaches just the buttons that exist by then. A button created after it would
    // keep the dialog's auto-default and could take Enter.
    close->setDefault(true);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(FCheckElsewhere);
    bottom->addStretch();
    bottom->addWidget(close);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(FSignature);
    layout->addWidget(FTable, 1);
    layout->addLayout(tools);
    layout->addWidget(FSummary);
    layout->addLayout(progress);
    layout->addWidget(FVerdict);
    layout->addLayout(bottom);

    connect(FHideVerified, &QCheckBox::toggled, FFilter, &TVerifiedFilter::SetHideVerified);
    connect(copyChecksums, &QPushButton::clicked, this, &TChecksumFileView::CopyChecksums);
    connect(copyReport, &QPushButton::clicked, this, &TChecksumFileView::CopyReport);
    connect(FCancel, &QPushButton::clicked, this, [this] {
        // FRun is null once the check has ended, and a click may still arrive then.
        if (FRun) FRun->Cancel();
    });
    connect(FCheckElsewhere, &QPushButton::clicked, this, &TChecksumFileView::CheckElsewhere);
    connect(close, &QPushButton::clicked, this, &QDialog::close);
    connect(FTimer, &QTimer::timeout, this, &TChecksumFileView::TakeNews);
    FTimer->setInterval(NewsPeriod);

    // The line count gives the progress bar its length before the rows have come in.
    FLines = static_cast<int>(ChecksumFileLineCount(sumFile));
    ShowStarted();
}

TChecksumFileView::~TChecksumFileView() = default;

// Queued, so the callback touches no widget itself: TakeNews runs later on the dialog's thread,
// whichever thread the run calls from.
std::unique_ptr<TCheckRun> TChecksumFileView::NewRun(TElsewhere elsewhere) {
    return std::make_unique<TCheckRun>(FSumFile, ViewCheckSettings(FSumFile, elsewhere), [this] {
        QMetaObject::invokeMethod(this, &TChecksumFileView::TakeNews, Qt::QueuedConnection);
    });
}

// Common to the first run and the one for files elsewhere; FRun must be set before it is called.
void TChecksumFileView::ShowStarted() {
    FCancel->setEnabled(true);
    FCheckElsewhere->hide();
    FTimer->start();
    FSinceShown.start();
    ShowTally();
}

// Called by the timer and by queued notices, so it can run after the check has ended, when FRun is
// gone and there is nothing to take.
void TChecksumFileView::TakeNews() {
    if (!FRun) return;
    FRun->TakeNews(FNews);
    const bool ended = FNews.Summary.has_value();
    FRows.Apply(FNews, FRun->Reads());
    // The news are already in FRows; just the drawing is put off. With calls 40, 80 and 120 ms
    // after the last repaint, the third one draws. The timer brings a later call, and the end is
    // drawn without waiting, so nothing stays unshown.
    if (!ended && !FSinceShown.hasExpired(ShowPeriod.count())) return;
    FSinceShown.start();
    FModel->Show(FRows.TakeChange());
    if (ended) {
        // Dropped before ShowTally below, so that the tally is drawn for a check that is over.
        FRun.reset();
        FTimer->stop();
        FCancel->setEnabled(false);
        // The main window's file is brought into sight.
        const auto& rows = FRows.Rows();
        // Show has run by now, so the marked row is known to the model. If the filter hides it,
        // mapFromSource gives an invalid index and the table does not scroll.
        if (const auto marked = std::ranges::find_if(rows, &TCheckRow::Marked);
            marked != rows.end())
            FTable->scrollTo(
                FFilter->mapFromSource(FModel->index(static_cast<int>(marked - rows.begin()), 0)));
    }
    ShowTally();
}

// Rebuilds everything around the table from FRows, so it can be called at any stage of a run.
void TChecksumFileView::ShowTally() {
    if (!FRows.SignatureText().empty()) {
        FSignature->setText(Text(FRows.SignatureText()));
        FSignature->show();
    }
    FSummary->setText(Text(FRows.SummaryText()));
    const TCheckTally& tally = FRows.Tally();
    const int done = static_cast<int>(FRows.LinesDone());
    // The 1 keeps the range from being 0 to 0, which Qt draws as a busy bar. Including done keeps
    // the value in range if more lines are done than were counted: 12 done of 10 gives 0 to 12.
    FProgress->setRange(0, std::max({FLines, done, 1}));
    // Full only once every row has its outcome: a cancelled check stops where it got to.
    const bool allDone = !Running() && tally.Waiting == 0;
    // A check of 100 lines cancelled after 40 stays at 40, as rows are still waiting.
    SetProgress(*FProgress, allDone ? FProgress->maximum() : done);
    const TVerdict verdict = FRows.Verdict();
    FVerdict->setText(Text(verdict.Text));
    // A final verdict in bold, green or red: a palette and a font, not a
    // style sheet, whose first use holds the verdict back half a millisecond.
    // The font is set only when it changes: each setting looks it up anew.
    QPalette palette;
    // Without a final verdict the fresh palette is applied unchanged, which also takes off the
    // colour of an earlier run's verdict when a second one starts.
    if (verdict.Final)
        palette.setColor(QPalette::WindowText, verdict.Passed ? PassColour : FailColour);
    FVerdict->setPalette(palette);
    if (FVerdict->font().bold() != verdict.Final) {
        QFont font = FVerdict->font();
        font.setBold(verdict.Final);
        FVerdict->setFont(font);
    }
    // Offered between runs, so a click cannot replace a run that is still going.
    FCheckElsewhere->setVisible(!Running() && FRows.AnyElsewhere());
    FCheckElsewhere->setText(QStringLiteral("Check %1 outside the folder…")
                                 .arg(tally.Elsewhere == 1
                                          ? QStringLiteral("1 file")
                                          : QStringLiteral("%1 files").arg(tally.Elsewhere)));
}

void TChecksumFileView::CopyChecksums() {
    const QModelIndexList selected = FTable->selectionModel()->selectedRows();
    if (selected.isEmpty()) return;
    // The selected index counts rows as sorted and filtered, while FRows keeps the source order:
    // the table's row 0 may be row 7 there. Without the mapping the wrong file's checksums would
    // be copied.
    const TCheckRow& row =
        FRows.Rows()[static_cast<std::size_t>(FFilter->mapToSource(selected.front()).row())];
    QGuiApplication::clipboard()->setText(Text(ChecksumsText(row)));
}

void TChecksumFileView::CopyReport() {
    // Taken from FRows, so sorting, hiding and selection in the table do not affect the report.
    QGuiApplication::clipboard()->setText(Text(FRows.ReportText()));
}

// Names the files and asks before any of them is read. Any answer but Yes leaves rows, verdict and
// button as they are. After Yes the new run is limited to these files, and its news go into the
// existing FRows.
void TChecksumFileView::CheckElsewhere() {
    QStringList names;
    for (const TCheckRow& row : FRows.Rows())
        if (row.State == TRowState::Elsewhere) names << ReadableFileName(row.FileName);
    const QString question =
        QStringLiteral("%1 lists files outside its folder:\n\n%2\n\nRead them?")
            .arg(ReadableFileName(std::filesystem::path(FSumFile).filename().string()),
                 names.join(u'\n'));
    if (!ConfirmReadingElsewhere(question)) return;
    FRun = NewRun(TElsewhere::Only);
    ShowStarted();
}

bool TChecksumFileView::ConfirmReadingElsewhere(const QString& question) {
    // Closing the message box or pressing Escape counts as No.
    return QMessageBox::question(this, windowTitle(), question) == QMessageBox::Yes;
}

// Cancels here as well as in done(), because a visible dialog's close event goes on to reject()
// and so to done(). Cancel may therefore be called twice on one run.
void TChecksumFileView::closeEvent(QCloseEvent* event) {
    if (FRun) FRun->Cancel();
    QDialog::closeEvent(event);
}

// Escape ends the dialog through here without a close event, so the run has to be cancelled here
// too. FRun itself is kept until TakeNews or the destructor drops it.
void TChecksumFileView::done(int result) {
    if (FRun) FRun->Cancel();
    QDialog::done(result);
}
