/*
 * Replays a recorded wave search one iteration at a time over the drawing. The menu command runs
 * the search with a recorder attached, redraws the graph and opens a dock that owns the record and
 * paints through an overlay in the drawing's scene. The slider's value is the only place where the
 * current iteration is kept: buttons and timer merely move it, and its signal leads to
 * showIteration, which updates overlay, text and table. The overlay's places are read once, so the
 * player closes at the next refresh.
 */
#include "waveplayer.h"

#include "commanderror.h"
#include "database.h"
#include "dialogs.h"
#include "searchcommand.h"
#include "tform1.h"
#include "topologydrawing.h"
#include "waveoverlay.h"
#include "waverecorder.h"
#include "windowcommands.h"

#include <QAction>
#include <QGraphicsScene>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The switch has no default, so a compiler can warn when a stage is added without a caption. Leave
// goes to the final return, which also gives the function a result on every path.
QString stageCaption(WaveStage stage) {
    switch (stage) {
    case WaveStage::Arrivals:
        return QStringLiteral("找最近的到达");
    case WaveStage::Reach:
        return QStringLiteral("标记到达的质点");
    case WaveStage::PathRow:
        return QStringLiteral("记下来路");
    case WaveStage::IncidentEdges:
        return QStringLiteral("推进相连的边");
    case WaveStage::Leave:
        break;
    }
    return QStringLiteral("边离开前沿");
}

// The overlay's places of every edge and point the record names, as the drawing has them now.
WaveOverlay* makeOverlay(const WaveRecord& record, const TopologyDrawing& drawing) {
    std::vector<WaveOverlay::Edge> edges;
    edges.reserve(record.edges().size());
    for (const WaveEdge& edge : record.edges()) {
        const std::optional<QPoint> first = drawing.pointPosition(edge.pcode1);
        const std::optional<QPoint> second = drawing.pointPosition(edge.pcode2);
        // An edge with an end that is not drawn still gets an entry, an empty one. The overlay's
        // list thus keeps the length and order of the record's, and positions in one remain valid
        // in the other.
        if (first && second)
            edges.push_back({QLineF(*first, *second), true});
        else
            edges.push_back({});
    }
    std::vector<WaveOverlay::Reached> reached;
    reached.reserve(record.reached().size());
    for (const WaveReached& point : record.reached()) {
        const std::optional<QPoint> place = drawing.pointPosition(point.pcode);
        // The flag beside the place tells a point really drawn at (0, 0) from one that has no
        // place.
        reached.push_back({place ? QPointF(*place) : QPointF(), place.has_value(), point.edge});
    }
    return new WaveOverlay(std::move(edges), std::move(reached));
}

// The search command's checks and messages, the wave recorded; the record, or nothing when the
// command ended before the wave ran.
std::optional<WaveRecord> recordSearch(TForm1& window) {
    // Dialogs, progress and recorder are locals that the command uses while it runs; `steps` holds
    // the recorder by address, so the recorder has to be declared in this scope and outlive run().
    WindowDialogs dialogs(window.dialogs(), &window);
    WindowProgress progress(&window);
    WaveRecorder recorder(window.ADOConnection1, window.project());
    SearchSteps steps;
    steps.marker = window.routeMarker();
    steps.observer = &recorder;
    // The drawing the player paints over is the project's as it stands now.
    steps.beforeWave = [&window] { window.Button3Click(); };
    const SearchOutcome outcome =
        SearchCommand(window.ADOConnection1, dialogs, progress)
            .run(window.project(), SearchAlgorithm::Wave, window.lengthMode(), steps);
    switch (outcome.result) {
    // Without a length there is no route to show, but the wave has run and its record can be
    // played. Any other result ends the command with nothing to play.
    case SearchOutcome::Result::Found:
    case SearchOutcome::Result::NoLength:
        return recorder.takeRecord();
    default:
        return std::nullopt;
    }
}

void startPlayer(TForm1& window) {
    // One player at a time: an earlier one goes with its overlay.
    delete window.findChild<WavePlayer*>();
    // A record without iterations is refused here because the player relies on at least one: with
    // none, the slider would range from 0 to -1 and std::clamp would get an upper bound below its
    // lower one, which is undefined.
    std::optional<WaveRecord> record = recordSearch(window);
    if (!record || record->iterations() == 0)
        return;
    // The route the search marked is redrawn away: the overlay alone tells how far the wave is.
    window.Button3Click();
    // Made after the redraw, so the overlay reads its places from the drawing that stays on
    // screen. The window is the parent, which is how findChild finds this player at the next
    // start.
    auto* player = new WavePlayer(std::move(*record), window.drawing(), &window);
    window.addDock(Qt::BottomDockWidgetArea, player);
    player->show();
    // A later refresh draws anew what the record's places were taken from.
    QObject::connect(&window, &TForm1::refreshed, player, &QWidget::close);
}

} // namespace

// The drawing is held by reference and must outlive the player. The overlay comes first and the
// controls second, because showIteration uses both. It is called directly at the end: the slider
// already stands at 0, so no signal would fill the text and the table.
WavePlayer::WavePlayer(WaveRecord record, TopologyDrawing& drawing, QWidget* parent)
    : QDockWidget(QStringLiteral("单步演示"), parent), m_record(std::move(record)),
      m_drawing(drawing) {
    setObjectName(QStringLiteral("WavePlayer"));
    setAttribute(Qt::WA_DeleteOnClose);
    setFeatures(DockWidgetClosable | DockWidgetMovable);
    // Under the drawing, whose whole width the iteration's line and statements need.
    setAllowedAreas(Qt::BottomDockWidgetArea);
    m_overlay = makeOverlay(m_record, m_drawing);
    m_scene = m_drawing.scene();
    // The scene owns the overlay from here on and deletes it if the scene is destroyed first.
    m_scene->addItem(m_overlay);
    buildControls();
    showIteration(0);
}

// m_scene must turn null by itself when the scene dies, since the test below decides whether the
// overlay still exists. Deleting a graphics item also takes it out of its scene.
WavePlayer::~WavePlayer() {
    // The overlay leaves the scene: the drawing is as it was. When the window goes, its scene may
    // have gone first, with the overlay.
    if (m_scene)
        delete m_overlay;
}

// Builds the widgets first and connects them last, so that no signal reaches showIteration before
// the label and the table exist.
void WavePlayer::buildControls() {
    auto* content = new QWidget(this);
    auto* layout = new QHBoxLayout(content);
    auto* controls = new QVBoxLayout;
    auto* buttons = new QHBoxLayout;
    const auto button = [&](const char* name, const QString& caption) {
        auto* b = new QPushButton(caption, content);
        b->setObjectName(QString::fromLatin1(name));
        buttons->addWidget(b);
        return b;
    };
    QPushButton* first = button("WaveFirst", QStringLiteral("|◀ 开始"));
    QPushButton* back = button("WaveBack", QStringLiteral("◀ 后退"));
    QPushButton* forward = button("WaveForward", QStringLiteral("前进 ▶"));
    m_play = button("WavePlay", QStringLiteral("播放"));
    buttons->addWidget(new QLabel(QStringLiteral("速度"), content));
    m_speed = new QSpinBox(content);
    m_speed->setObjectName(QStringLiteral("WaveSpeed"));
    m_speed->setRange(1, 1000);
    m_speed->setValue(5);
    m_speed->setSuffix(QStringLiteral(" 次迭代/秒"));
    buttons->addWidget(m_speed);
    buttons->addStretch();
    controls->addLayout(buttons);

    m_slider = new QSlider(Qt::Horizontal, content);
    m_slider->setObjectName(QStringLiteral("WaveSlider"));
    // Iterations count from 0, so 40 of them give the range 0 to 39. A page step is a twentieth,
    // here 2; below 20 iterations the division gives 0 and the step is raised to 1.
    m_slider->setRange(0, m_record.iterations() - 1);
    m_slider->setPageStep(std::max(1, m_record.iterations() / 20));
    controls->addWidget(m_slider);
    m_info = new QLabel(content);
    m_info->setObjectName(QStringLiteral("WaveInfo"));
    controls->addWidget(m_info);
    controls->addStretch();
    layout->addLayout(controls, 2);

    m_stages = new QTableWidget(WaveStageCount, 3, content);
    m_stages->setObjectName(QStringLiteral("WaveStages"));
    m_stages->setHorizontalHeaderLabels(
        {QStringLiteral("阶段"), QStringLiteral("改变的行数"), QStringLiteral("SQL 语句")});
    m_stages->verticalHeader()->hide();
    m_stages->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_stages->horizontalHeader()->setStretchLastSection(true);
    m_stages->setWordWrap(false);
    // Row s stands for WaveStage(s), an order showIteration relies on when it fills the counts.
    for (int s = 0; s < WaveStageCount; ++s) {
        const QString& text = m_record.statement(WaveStage(s));
        m_stages->setItem(s, 0, new QTableWidgetItem(stageCaption(WaveStage(s))));
        // Left empty but needed: showIteration writes into this item without testing for null.
        m_stages->setItem(s, 1, new QTableWidgetItem);
        // The statement is put on one line to fit its row; the tooltip keeps the line breaks.
        auto* statement = new QTableWidgetItem(QString(text).replace(QLatin1Char('\n'), u' '));
        statement->setToolTip(text);
        m_stages->setItem(s, 2, statement);
    }
    m_stages->resizeColumnsToContents();
    layout->addWidget(m_stages, 3);
    setWidget(content);

    m_timer = new QTimer(this);
    connect(m_slider, &QSlider::valueChanged, this, &WavePlayer::showIteration);
    // The buttons need no checks at the ends: setValue keeps the value within the slider's range,
    // and a value that does not change emits nothing.
    connect(first, &QPushButton::clicked, this, [this] { m_slider->setValue(0); });
    connect(back, &QPushButton::clicked, this, [this] { m_slider->setValue(iteration() - 1); });
    connect(forward, &QPushButton::clicked, this, [this] { m_slider->setValue(iteration() + 1); });
    connect(m_play, &QPushButton::clicked, this, &WavePlayer::togglePlay);
    // Applies at once to a running play. The box's range of 1 to 1000 rules out a division by zero
    // and keeps the interval between 1000 ms and 1 ms; the starting 5 gives 200 ms.
    connect(m_speed, &QSpinBox::valueChanged, this,
            [this](int perSecond) { m_timer->setInterval(1000 / perSecond); });
    connect(m_timer, &QTimer::timeout, this, [this] {
        // With 40 iterations the play stops on the tick after number 39 is shown, because 39 + 1
        // >= 40.
        if (iteration() + 1 >= m_record.iterations())
            togglePlay(); // at the end the play stops
        else
            m_slider->setValue(iteration() + 1);
    });
}

// The timer's state is the play's state, so the caption is changed wherever the timer is started
// or stopped. Started on the last iteration, the play begins again from 0 instead of ending at the
// first tick.
void WavePlayer::togglePlay() {
    if (m_timer->isActive()) {
        m_timer->stop();
        m_play->setText(QStringLiteral("播放"));
        return;
    }
    if (iteration() + 1 >= m_record.iterations())
        m_slider->setValue(0);
    m_timer->start(1000 / m_speed->value());
    m_play->setText(QStringLiteral("暂停"));
}

int WavePlayer::iteration() const {
    return m_slider->value();
}

// Brings overlay, text and table to iteration k, with k first forced into the record's range.
void WavePlayer::showIteration(int k) {
    k = std::clamp(k, 0, m_record.iterations() - 1);
    // When slider and k differ, the slider is moved and its signal calls this method again with
    // equal values. The return keeps the same iteration from being drawn twice.
    if (m_slider->value() != k) {
        m_slider->setValue(k); // comes back here
        return;
    }
    const WaveState state = m_record.stateAt(k);
    std::vector<WaveOverlay::Frontier> frontier;
    frontier.reserve(state.frontier.size());
    for (const WaveFrontierEdge& edge : state.frontier) {
        WaveOverlay::Frontier& shown = frontier.emplace_back();
        shown.edge = edge.edge;
        shown.fromFirst = edge.fromFirst;
        if (edge.hasLength) {
            // The share of the edge the wave has covered. Joined at 10 with arrival at 30 and the
            // clock at 15, the length is 20, the share 5 / 20 = 0.25 and the label 15, the time
            // still to go. A length of zero counts as fully covered, which avoids the division.
            const qint64 length = edge.arrival - edge.joined;
            shown.covered = length > 0 ? double(state.clock - edge.joined) / double(length) : 1.0;
            shown.label = QString::number(edge.arrival - state.clock);
        } else {
            shown.label = QStringLiteral("无边长");
        }
    }
    // The local `frontier` is moved away here, so the count below is taken from state.frontier.
    m_overlay->show(state.reached, std::move(frontier), state.arrived);

    // Both numbers count from 0: the last of 40 iterations reads "39 / 39".
    m_info->setText(QStringLiteral("第 %1 / %2 次迭代　时钟 %3　最小值 %4　已到达 %5 个质点　"
                                   "前沿 %6 条边　本次到达 %7 条边")
                        .arg(k)
                        .arg(m_record.iterations() - 1)
                        .arg(state.clock)
                        .arg(state.minimum)
                        .arg(state.reached)
                        .arg(state.frontier.size())
                        .arg(state.arrived.size()));
    for (int s = 0; s < WaveStageCount; ++s) {
        const WaveStageRun& run = state.stages[size_t(s)];
        // The look-up of the arrivals changes nothing: the rows it read are shown.
        const QString rows = WaveStage(s) == WaveStage::Arrivals ? QStringLiteral("读出 %1 行")
                                                                 : QStringLiteral("%1 行");
        // A stage that did not run is told apart from one that ran and changed no row. Seven rows
        // in two runs read "7 行（2 次）", and for the arrivals "读出 7 行（2 次）".
        m_stages->item(s, 1)->setText(
            run.runs == 0 ? QStringLiteral("未运行")
                          : rows.arg(run.rows) + QStringLiteral("（%1 次）").arg(run.runs));
    }
    // The texts differ in width from one iteration to the next, so only this column is fitted
    // again.
    m_stages->resizeColumnToContents(1);
}

// The menu owns the action. The window is the connection's context, so the lambda's reference to
// it is not used after the window is gone.
void addWavePlayerMenu(TForm1& window, QMenu* menu) {
    QAction* step = menu->addAction(QStringLiteral("单步演示"));
    step->setObjectName(QStringLiteral("WaveStep1"));
    QObject::connect(step, &QAction::triggered, &window, [&window] {
        // No error ends the program: it is told, and the drawing stays as it was.
        try {
            startPlayer(window);
        } catch (const CommandError& error) {
            window.dialogs().message(&window, error.message());
        } catch (const std::exception& error) {
            window.dialogs().message(&window, QString::fromUtf8(error.what()));
        }
    });
}
