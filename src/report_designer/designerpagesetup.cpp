/*
 * A modal dialog that edits a PageSetup: a paper list, width and height in millimetres,
 * orientation and four margins. The paper list and the size boxes follow each other. Choosing a
 * named paper writes its size with the boxes' signals blocked, and editing a size selects the
 * matching name or Custom. editPageSetup runs the dialog through runForm and copies the result
 * back only on OK.
 */
#include "designerpagesetup.h"

#include "report_engine/translations.h"
#include "utilities/dialogrun.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <cmath>

namespace report {

namespace {

struct Paper
{
    const char *name;
    QSizeF size;
};

// Sizes are portrait width × height in mm. The array order is the combo box order, so an array
// index is also a combo index.
const Paper Papers[]
    = {{"A4", {210, 297}}, {"A5", {148, 210}}, {"A3", {297, 420}}, {"Letter", {215.9, 279.4}}};
// This is the index just past the last known paper, which is where the Custom entry is added.
constexpr int CustomPaper = int(std::size(Papers));

// Every length box shows one decimal, starts at zero and is capped at `most`. The size boxes raise
// their minimum afterwards.
QDoubleSpinBox *lengthBox(QWidget *parent, const char *name, double most)
{
    auto *box = new QDoubleSpinBox(parent);
    box->setObjectName(QLatin1String(name));
    box->setDecimals(1);
    box->setRange(0, most);
    box->setSuffix(QStringLiteral(" mm"));
    return box;
}

} // namespace

PageSetupDialog::PageSetupDialog(const PageSetup &setup, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("PageSetupDialog"));
    setWindowTitle(report::tr("Page setup"));

    m_paper = new QComboBox(this);
    m_paper->setObjectName(QStringLiteral("PaperSize"));
    for (const Paper &paper : Papers)
        m_paper->addItem(QLatin1String(paper.name));
    m_paper->addItem(report::tr("Custom"));
    m_width = lengthBox(this, "PaperWidth", 2000);
    m_height = lengthBox(this, "PaperHeight", 2000);
    // Width and height cannot go below 20 mm, while margins keep the minimum of 0.
    m_width->setMinimum(20);
    m_height->setMinimum(20);
    m_portrait = new QRadioButton(report::tr("Portrait"), this);
    m_portrait->setObjectName(QStringLiteral("Portrait"));
    m_landscape = new QRadioButton(report::tr("Landscape"), this);
    m_landscape->setObjectName(QStringLiteral("Landscape"));

    auto *paperBox = new QGroupBox(report::tr("Paper"), this);
    auto *paperForm = new QFormLayout(paperBox);
    paperForm->addRow(report::tr("Size"), m_paper);
    paperForm->addRow(report::tr("Width"), m_width);
    paperForm->addRow(report::tr("Height"), m_height);
    auto *orientation = new QHBoxLayout;
    orientation->addWidget(m_portrait);
    orientation->addWidget(m_landscape);
    paperForm->addRow(report::tr("Orientation"), orientation);

    auto *marginBox = new QGroupBox(report::tr("Margins"), this);
    auto *marginForm = new QFormLayout(marginBox);
    const char *names[4] = {"MarginLeft", "MarginTop", "MarginRight", "MarginBottom"};
    const char *labels[4]
        = {QT_TR_NOOP("Left"), QT_TR_NOOP("Top"), QT_TR_NOOP("Right"), QT_TR_NOOP("Bottom")};
    for (int i = 0; i < 4; ++i) {
        m_margins[i] = lengthBox(this, names[i], 200);
        marginForm->addRow(report::tr(labels[i]), m_margins[i]);
    }

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(report::tr("OK"));
    buttons->button(QDialogButtonBox::Cancel)->setText(report::tr("Cancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(paperBox);
    layout->addWidget(marginBox);
    layout->addWidget(buttons);

    // Values are set before the signals below are connected, so sizeEdited does not run once per
    // box; it is called once at the end instead. The boxes clamp a stored size outside 20–2000 mm,
    // so setup() can differ from the setup passed in.
    m_width->setValue(setup.size.width());
    m_height->setValue(setup.size.height());
    (setup.landscape ? m_landscape : m_portrait)->setChecked(true);
    m_margins[0]->setValue(setup.margins.left());
    m_margins[1]->setValue(setup.margins.top());
    m_margins[2]->setValue(setup.margins.right());
    m_margins[3]->setValue(setup.margins.bottom());
    sizeEdited();

    // activated fires only on a user's choice, not when sizeEdited sets the index, so the two
    // handlers never call each other.
    connect(m_paper, &QComboBox::activated, this, &PageSetupDialog::paperChosen);
    connect(m_width, &QDoubleSpinBox::valueChanged, this, &PageSetupDialog::sizeEdited);
    connect(m_height, &QDoubleSpinBox::valueChanged, this, &PageSetupDialog::sizeEdited);
}

void PageSetupDialog::paperChosen()
{
    const int index = m_paper->currentIndex();
    // Custom (index CustomPaper) leaves the sizes as they were typed.
    if (index < 0 || index >= CustomPaper)
        return;
    // Blocking keeps sizeEdited from running between the two setValue calls, where width and
    // height would briefly belong to different papers. The portrait size is written whatever the
    // orientation radio shows.
    const QSignalBlocker blockWidth(m_width), blockHeight(m_height);
    m_width->setValue(Papers[index].size.width());
    m_height->setValue(Papers[index].size.height());
}

// The paper list follows the sizes typed in: a known size shows its name, any other "custom".
void PageSetupDialog::sizeEdited()
{
    const QSizeF size(m_width->value(), m_height->value());
    // Matching starts at Custom, and a later match overwrites an earlier one.
    int index = CustomPaper;
    for (int i = 0; i < CustomPaper; ++i) {
        const QSizeF known = Papers[i].size;
        // The 0.05 mm tolerance covers the one-decimal boxes. Letter's 215.9 × 279.4 matches, and
        // 279.4 × 215.9 matches too, because swapped sides also count.
        const auto near = [](double a, double b) { return std::abs(a - b) < 0.05; };
        if ((near(known.width(), size.width()) && near(known.height(), size.height()))
            || (near(known.width(), size.height()) && near(known.height(), size.width())))
            index = i;
    }
    m_paper->setCurrentIndex(index);
}

PageSetup PageSetupDialog::setup() const
{
    PageSetup setup;
    setup.size = QSizeF(m_width->value(), m_height->value());
    // Landscape is taken only from the radio. The size is stored as the boxes show it, without
    // swapping.
    setup.landscape = m_landscape->isChecked();
    setup.margins = QMarginsF(m_margins[0]->value(), m_margins[1]->value(), m_margins[2]->value(),
                              m_margins[3]->value());
    return setup;
}

bool editPageSetup(PageSetup &setup)
{
    // This stays false on Cancel or when OK returns an equal setup. `setup` is overwritten on
    // every OK.
    bool changed = false;
    runForm(std::make_unique<PageSetupDialog>(setup), [&](QDialog &form, int result) {
        if (result != ModalResult::Ok)
            return;
        const PageSetup chosen = static_cast<PageSetupDialog &>(form).setup();
        changed = chosen != setup;
        setup = chosen;
    });
    return changed;
}

} // namespace report
