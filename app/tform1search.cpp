// The algorithm chosen for the search command, and the window of all-pairs distances.
#include "commanderror.h"
#include "dialogs.h"
#include "distancematrixwindow.h"
#include "routereport.h"
#include "tform1.h"

#include <QRadioButton>

// The position of a button is cast to the enumeration, so the order of m_algorithmChoices must
// match SearchAlgorithm: the third button gives SearchAlgorithm(2). With no button checked, the
// wave is used.
SearchAlgorithm TForm1::algorithm() const {
    for (size_t i = 0; i < m_algorithmChoices.size(); ++i)
        if (m_algorithmChoices[i]->isChecked())
            return SearchAlgorithm(i);
    return SearchAlgorithm::Wave;
}

// `search` must hold a matrix, as it is dereferenced unchecked.
void TForm1::showDistanceMatrix(const MemorySearch& search) {
    delete m_matrixWindow; // the window of an earlier search
    m_matrixWindow =
        new DistanceMatrixWindow(search.graph(), *search.matrix(), project(), *m_dialogs, this);
    // The window deletes itself when closed, so m_matrixWindow has to be a pointer that then
    // becomes null; the delete above relies on it.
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

// `from` and `to` are indexes into the codes of the window's own graph. The route is derived from
// that graph and its matrix, without a new search.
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
    // The route holds indexes of edges; the marker wants their codes.
    for (const int edge : route->edges)
        m_routeMarker->markEdge(model.graph().edges[size_t(edge)].ecode);
}
