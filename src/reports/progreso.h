#pragma once
// TFormaProgreso: the small progress window of a query, captioned by its step ("Espere por
// Favor", "Leyendo Datos", "Ordenando Datos", "Concentrando Datos") with a gauge from 0 to 100 and
// a "Cancelar" button. The job runs in execute(); the desktop view calls it on a worker thread and
// polls step() and position(), the scripted Ui calls it directly.
#include "reports/query.h"
#include "shell/window.h"
#include "shell/windownames.h"

#include <atomic>
#include <functional>
#include <mutex>
#include <string>

namespace reports {

class TFormaProgreso : public shell::Window
{
public:
    static constexpr const char* kClassName = shell::win::kProgreso;
    explicit TFormaProgreso(shell::Session& session);

    // Sets the job of the next showing; clears the state of the last one.
    void prepare(std::function<void(const Progress&)> job);
    // Runs the job to its end, cancellation or failure (never throws). Safe on another thread than
    // the one that reads the state below; the view closes the window once finished() answers true.
    void execute();
    void BotonCancelarClick() { m_cancel = true; }

    std::string step() const;
    int position() const { return m_position.load(); }
    bool finished() const { return m_finished.load(); }
    bool cancelled() const { return m_cancelled; }
    // The failure's message; "" when the job ended well or was cancelled.
    const std::string& error() const { return m_error; }

private:
    std::function<void(const Progress&)> m_job;
    mutable std::mutex m_mutex;
    std::string m_step;
    std::atomic<int> m_position{0};
    std::atomic<bool> m_cancel{false};
    std::atomic<bool> m_finished{false};
    bool m_cancelled = false;
    std::string m_error;
};

} // namespace reports
