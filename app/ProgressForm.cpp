#include "ProgressForm.h"

#include "DurationText.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

namespace {

// The bar counts in tenths of a percent, so that it moves visibly even on
// files of many gigabytes.
constexpr int BarSteps = 1000;
// Room for the file's name; longer names lose their middle.
constexpr int FileNameWidth = 360;

} // namespace

QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    return label;
}

QString ProgressFigures(std::int64_t done, std::int64_t total, double seconds) {
    if (done <= 0 || seconds <= 0) return QString();
    const double rate = static_cast<double>(done) / seconds;
    return QStringLiteral("%1 MB/s, %2 left")
        .arg(rate / 1e6, 0, 'f', 1)
        .arg(QString::fromStdString(
            DurationText(static_cast<double>(std::max<std::int64_t>(total - done, 0)) / rate)));
}

TProgressForm::TProgressForm(QWidget* parent, const QString& fileName, const QString& algorithm)
    : QDialog(parent) {
    setObjectName(QStringLiteral("ProgressForm"));
    setWindowTitle(QStringLiteral("Calculating checksum"));
    setFont(parent->font());

    auto* fileLabel = MakeLabel(this, "FileLabel", QString());
    fileLabel->setText(
        fileLabel->fontMetrics().elidedText(fileName, Qt::ElideMiddle, FileNameWidth));
    fileLabel->setMinimumWidth(FileNameWidth);
    FBar = new QProgressBar(this);
    FBar->setObjectName(QStringLiteral("ProgressBar"));
    FBar->setRange(0, BarSteps);
    FBar->setValue(0);
    FFigures = MakeLabel(this, "FiguresLabel", QString());
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("CancelButton"));
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QGridLayout(this);
    layout->addWidget(MakeLabel(this, "FileCaption", QStringLiteral("File:")), 0, 0);
    layout->addWidget(fileLabel, 0, 1);
    layout->addWidget(MakeLabel(this, "AlgorithmCaption", QStringLiteral("Algorithm:")), 1, 0);
    layout->addWidget(MakeLabel(this, "AlgorithmLabel", algorithm), 1, 1);
    layout->addWidget(FBar, 2, 0, 1, 2);
    layout->addWidget(FFigures, 3, 0, 1, 2);
    layout->addWidget(buttons, 4, 0, 1, 2);
    setFixedSize(sizeHint());
}

void TProgressForm::ShowProgress(std::int64_t done, std::int64_t total, double seconds) {
    const double share = total > 0 ? static_cast<double>(done) / static_cast<double>(total) : 0;
    FBar->setValue(static_cast<int>(share * BarSteps));
    FBar->setFormat(QStringLiteral("%1%").arg(share * 100, 0, 'f', 1));
    FFigures->setText(ProgressFigures(done, total, seconds));
}
