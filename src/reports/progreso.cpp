/*
 * prepare stores one job and resets the state, and execute runs the job and records how it ended.
 * Meanwhile another thread may poll step(), position() and finished(). The step text is guarded by
 * the mutex, while the gauge position and the flags are atomics.
 */
#include "reports/progreso.h"

namespace reports {

TFormaProgreso::TFormaProgreso(shell::Session& session) : Window(session, kClassName, kStepWait)
{}

void TFormaProgreso::prepare(std::function<void(const Progress&)> job)
{
    m_job = std::move(job);
    {
        std::lock_guard lock(m_mutex);
        m_step = kStepWait;
    }
    m_position = 0;
    m_cancel = false;
    m_finished = false;
    m_cancelled = false;
    m_error.clear();
}

void TFormaProgreso::execute()
{
    Progress progress;
    progress.cancel = &m_cancel;
    progress.report = [this](const std::string& step, int percent) {
        {
            std::lock_guard lock(m_mutex);
            m_step = step;
        }
        m_position = percent;
    };
    try {
        if (m_job)
            m_job(progress);
    } catch (const Cancelled&) {
        m_cancelled = true;
    } catch (const std::exception& e) {
        m_error = e.what();
    }
    // Set last: a poller that sees finished() true also sees m_cancelled and m_error already
    // written.
    m_finished = true;
}

std::string TFormaProgreso::step() const
{
    std::lock_guard lock(m_mutex);
    return m_step;
}

} // namespace reports
