// The main window's controls: names, captions, bounds, looks, initial states, keyboard order.
#include "allroutesdialog.h"
#include "canvaseditor.h"
#include "dialogs.h"
#include "dockroom.h"
#include "groupboxstyle.h"
#include "tform1.h"
#include "topologydrawing.h"
#include "topologyview.h"
#include "waveplayer.h"
#include "windowstatusbar.h"

#include <QCheckBox>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>

namespace {

// The captions' font: "宋体" 13 pixels, with a CJK face of this desktop to fall back on.
QFont captionFont(bool bold = false) {
    QFont font;
    font.setFamilies({QStringLiteral("宋体"), QStringLiteral("SimSun"),
                      QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("Noto Sans CJK SC")});
    font.setPixelSize(13);
    font.setBold(bold);
    return font;
}

template <typename T>
T* place(QWidget* parent, const char* name, const QString& caption, QRect bounds) {
    auto* control = new T(caption, parent);
    control->setObjectName(QString::fromLatin1(name));
    control->setGeometry(bounds);
    return control;
}

void setTextColour(QWidget* control, const QColor& colour) {
    QPalette palette = control->palette();
    palette.setColor(QPalette::ButtonText, colour);
    palette.setColor(QPalette::WindowText, colour);
    control->setPalette(palette);
}

} // namespace

void TForm1::buildControls() {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("拓扑图最短路径求解 V1.0（2026年12月）"));
    QFont windowFont;
    windowFont.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("WenQuanYi Micro Hei"),
                            QStringLiteral("Noto Sans CJK SC")});
    windowFont.setPointSize(8);
    setFont(windowFont);
    // Outer size 979 by 572 (the algorithm group's sixth row added) at 226, 116, and the menu bar's
    // height; the frame takes what the desktop's window manager needs.
    // The menu bar sits above the rest and the status bar below it; the window grows by their
    // heights.
    auto* central = new QWidget(this);
    central->setObjectName(QStringLiteral("Client1"));
    setCentralWidget(central);
    auto* layout = new QHBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    buildMenu();
    setMenuBar(MainMenu1);
    m_status = new WindowStatusBar(this);
    setStatusBar(m_status);
    setGeometry(226, 116, 971,
                545 + MainMenu1->sizeHint().height() + m_status->sizeHint().height());

    m_drawing = new TopologyDrawing(font(), this);
    m_scene = m_drawing->scene();
    CanvasEditor::Context context;
    context.project = [this] { return project(); };
    context.lengths = [this] { return lengthMode(); };
    context.labelsVisible = [this] { return CheckBox1->isChecked(); };
    m_canvas = new CanvasEditor(ADOConnection1, *m_drawing, *m_dialogs, std::move(context), this);
    // The docks stand around the drawing alone, inside a main window of their own: the panel on
    // the right is never covered or cut, and keeps its place at the window's right edge.
    m_dockArea = new QMainWindow(central);
    m_dockArea->setWindowFlags(Qt::Widget); // made a window of its own by its constructor
    m_dockArea->setObjectName(QStringLiteral("DockArea1"));
    ScrollBox1 = new TopologyView(m_scene, *m_canvas, m_dockArea);
    ScrollBox1->setObjectName(QStringLiteral("ScrollBox1"));
    ScrollBox1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    ScrollBox1->setFrameShape(QFrame::StyledPanel);
    m_dockArea->setCentralWidget(ScrollBox1);
    layout->addWidget(m_dockArea, 1);
    m_dockRoom = new DockRoom(*this, *m_dockArea, *ScrollBox1);

    Panel1 = new QWidget(central);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFixedWidth(185);
    layout->addWidget(Panel1, 0);

    Button1 = place<QPushButton>(Panel1, "Button1", QStringLiteral("说明"), {60, 4, 75, 25});
    Button1->setFont(captionFont(true));

    GroupBox1 =
        place<QGroupBox>(Panel1, "GroupBox1", QStringLiteral("简化成仅两个项目"), {8, 32, 169, 89});
    RadioButton1 = place<QRadioButton>(GroupBox1, "RadioButton1", QStringLiteral("载入演示项目"),
                                       {6, 19, 129, 17});
    RadioButton1->setFont(captionFont());
    RadioButton2 = place<QRadioButton>(GroupBox1, "RadioButton2",
                                       QStringLiteral("载入用户项目（仅一个）"), {6, 35, 160, 17});
    RadioButton2->setFont(captionFont());
    RadioButton2->setChecked(true);
    Button4 = place<QPushButton>(GroupBox1, "Button4", QStringLiteral("清空用户项目数据"),
                                 {8, 53, 153, 25});
    Button4->setFont(captionFont(true));
    setTextColour(Button4, Qt::blue);

    Label1 =
        place<QLabel>(Panel1, "Label1", QStringLiteral("初始化质点数据："), {18, 126, 104, 13});
    Label1->setFont(captionFont());

    GroupBox2 =
        place<QGroupBox>(Panel1, "GroupBox2", QStringLiteral("屏幕像素坐标"), {8, 144, 169, 65});
    RadioButton3 = place<QRadioButton>(GroupBox2, "RadioButton3",
                                       QStringLiteral("精确坐标:自动计算边长"), {7, 19, 154, 17});
    RadioButton3->setFont(captionFont());
    RadioButton4 = place<QRadioButton>(GroupBox2, "RadioButton4",
                                       QStringLiteral("粗略坐标:手工输入边长"), {8, 40, 153, 17});
    RadioButton4->setFont(captionFont());
    RadioButton4->setChecked(true);

    Button5 =
        place<QPushButton>(Panel1, "Button5", QStringLiteral("质点坐标输入"), {16, 216, 161, 25});
    Button2 = place<QPushButton>(Panel1, "Button2", QStringLiteral("定义各边关系或边长"),
                                 {16, 252, 161, 25});
    Button9 = place<QPushButton>(Panel1, "Button9", QStringLiteral("选择起点"), {16, 283, 75, 25});
    Button10 =
        place<QPushButton>(Panel1, "Button10", QStringLiteral("选择终点"), {101, 283, 75, 25});
    Button3 =
        place<QPushButton>(Panel1, "Button3", QStringLiteral("刷新拓扑图"), {16, 315, 161, 25});
    CheckBox1 = place<QCheckBox>(Panel1, "CheckBox1", QStringLiteral("显示拓扑图中标签和提示"),
                                 {16, 345, 169, 17});
    CheckBox1->setFont(captionFont());
    CheckBox1->setChecked(true);
    Button11 =
        place<QPushButton>(Panel1, "Button11", QStringLiteral("求最短路"), {16, 364, 161, 25});
    Button11->setFont(captionFont(true));
    setTextColour(Button11, Qt::red);

    // The algorithm group: the wave first and checked, then the in-memory algorithms.
    GroupBox3 =
        place<QGroupBox>(Panel1, "GroupBox3", QStringLiteral("算法选择"), {16, 392, 161, 141});
    const int tops[] = {16, 36, 56, 76, 96, 113};
    for (int i = 0; i < int(m_algorithmChoices.size()); ++i) {
        auto* choice = new QRadioButton(algorithmCaption(SearchAlgorithm(i)), GroupBox3);
        choice->setObjectName(QStringLiteral("RadioButton%1").arg(i + 5));
        choice->setGeometry(16, tops[i], 113, 17);
        QFont font = captionFont();
        font.setPixelSize(12); // the longest caption fits the 113 pixels
        choice->setFont(font);
        m_algorithmChoices[size_t(i)] = choice;
    }
    m_algorithmChoices[0]->setChecked(true);

    // Group box frames start at their titles' middle, clear of the controls right below them.
    auto* groupBoxStyle = new GroupBoxStyle(QStringLiteral("Fusion"));
    groupBoxStyle->setParent(this);
    for (QGroupBox* box : {GroupBox1, GroupBox2, GroupBox3})
        box->setStyle(groupBoxStyle);

    // Keyboard order: the panel's own order, each group's controls taking the group's place.
    QWidget* const keyboardOrder[] = {Button1,
                                      Button9,
                                      Button10,
                                      Button11,
                                      Button5,
                                      Button2,
                                      RadioButton1,
                                      RadioButton2,
                                      Button4,
                                      RadioButton3,
                                      RadioButton4,
                                      Button3,
                                      CheckBox1,
                                      m_algorithmChoices[0],
                                      m_algorithmChoices[1],
                                      m_algorithmChoices[2],
                                      m_algorithmChoices[3],
                                      m_algorithmChoices[4],
                                      m_algorithmChoices[5]};
    for (size_t i = 1; i < std::size(keyboardOrder); ++i)
        setTabOrder(keyboardOrder[i - 1], keyboardOrder[i]);
}

void TForm1::buildMenu() {
    MainMenu1 = new QMenuBar(this);
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
    File1 = MainMenu1->addMenu(QStringLiteral("文件"));
    File1->setObjectName(QStringLiteral("File1"));
    const auto item = [this](const char* name, const QString& caption, const QKeySequence& keys) {
        QAction* action = File1->addAction(caption);
        action->setObjectName(QString::fromLatin1(name));
        action->setShortcut(keys);
        return action;
    };
    Import1 = item("Import1", QStringLiteral("导入…"), QKeySequence(Qt::CTRL | Qt::Key_O));
    Export1 = item("Export1", QStringLiteral("导出…"), QKeySequence(Qt::CTRL | Qt::Key_S));
    ExportPicture1 = item("ExportPicture1", QStringLiteral("导出拓扑图图片…"),
                          QKeySequence(Qt::CTRL | Qt::Key_E));
    buildFileMenuExtras();
    buildProjectMenu();
    // The menu "求解": what a search can show beside its message.
    QMenu* solve = MainMenu1->addMenu(QStringLiteral("求解"));
    solve->setObjectName(QStringLiteral("Solve1"));
    addAllRoutesMenu(*this, solve);
    addWavePlayerMenu(*this, solve);
}

void TForm1::addDock(Qt::DockWidgetArea area, QDockWidget* dock) {
    // Under the drawing, one above the other, each as wide as the drawing.
    m_dockArea->addDockWidget(area, dock, Qt::Vertical);
}
