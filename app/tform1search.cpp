// The search command with the algorithms held in memory, and the window of all-pairs distances.
#include "commanderror.h"
#include "dialogs.h"
#include "distancematrixwindow.h"
#include "memorysearch.h"
#include "routereport.h"
#include "tform1.h"
#include "transaction.h"

#include <QRadioButton>
#include <optional>

SearchAlgorithm TForm1::algorithm() const {
    for (size_t i = 0; i < m_algorithmChoices.size(); ++i)
        if (m_algorithmChoices[i]->isChecked())
            return SearchAlgorithm(i);
    return SearchAlgorithm::Wave;
}

void TForm1::searchInMemory(SearchAlgorithm algorithm) {
    MemorySearch search(ADOConnection1, project(), algorithm);
    if (!findEnds(search))
        return;

    switch (search.run(lengthMode())) {
    case MemorySearch::Outcome::Refused:
        m_dialogs->message(this, search.refusal());
        return;
    case MemorySearch::Outcome::NotConnected:
        m_dialogs->message(this,
                           QStringLiteral("起点和终点检测到是不连通的，不能继续求解最短路。"));
        return;
    case MemorySearch::Outcome::NoLength:
        m_dialogs->message(
            this, QStringLiteral("起点和终点检测到是连通的，点击确定后继续求解最短路。。。"));
        m_dialogs->message(this, QStringLiteral("终点只能经由没有边长的边到达，不能求出最短路。"));
        return;
    case MemorySearch::Outcome::Found:
        break;
    }
    m_dialogs->message(this,
                       QStringLiteral("起点和终点检测到是连通的，点击确定后继续求解最短路。。。"));
    // The route is stored and read back together, before any message, so another program's
    // search meanwhile cannot change what is reported.
    std::optional<RouteReport> stored;
    {
        Transaction transaction(ADOConnection1, OnError::KeepWhatRan);
        search.writeRoute();
        stored = ReadRoute(ADOQuery2, project(), m_endCode, search.lengthMode());
        transaction.commit();
    }
    const RouteReport& report = *stored;
    recordSearch(algorithm, report, search.milliseconds(), search.settled());
    m_dialogs->message(this, QStringLiteral("OK"));
    if (m_routeMarker)
        report.mark(*m_routeMarker);
    m_dialogs->message(this, report.message() + QStringLiteral("\n\r") + search.summary());
    // After the messages, beside the drawing rather than over it.
    if (search.matrix())
        showDistanceMatrix(search);
}

void TForm1::showDistanceMatrix(const MemorySearch& search) {
    delete m_matrixWindow; // the window of an earlier search
    m_matrixWindow =
        new DistanceMatrixWindow(search.graph(), *search.matrix(), project(), *m_dialogs, this);
    m_matrixWindow->setAttribute(Qt::WA_DeleteOnClose);
    connect(m_matrixWindow, &DistanceMatrixWindow::pairActivated, this, [this](int from, int to) {
        try {
            markMatrixRoute(from, to);
        } catch (const CommandError& error) {
            m_dialogs->message(m_matrixWindow, error.message());
        } catch (const std::exception& error) {
            m_dialogs->message(m_matrixWindow, QString::fromUtf8(error.what()));
        }
    });
    m_matrixWindow->showBeside(*this);
}

void TForm1::markMatrixRoute(int from, int to) {
    const DistanceMatrixModel& model = m_matrixWindow->model();
    if (m_matrixWindow->project() != project()) {
        m_dialogs->message(m_matrixWindow, QStringLiteral("这张表属于另一个项目，请重新求解。"));
        return;
    }
    const std::optional<Route> route = routeFromMatrix(model.graph(), model.matrix(), from, to);
    if (!route) {
        m_dialogs->message(m_matrixWindow,
                           QStringLiteral("%1 和 %2 之间不连通。")
                               .arg(model.graph().codes[from], model.graph().codes[to]));
        return;
    }
    // Only this pair's route stands out: the drawing is redrawn first.
    Button3Click();
    if (!m_routeMarker)
        return;
    for (const int edge : route->edges)
        m_routeMarker->markEdge(model.graph().edges[size_t(edge)].ecode);
}
