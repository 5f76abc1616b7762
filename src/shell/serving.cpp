// The serving process's life: signals are taken by one thread of their own
// (sigtimedwait), which stops the server; everything else runs in the server's
// workers. At the end the program's scratch directory (in its data folder) is
// removed when empty.
#include "shell/serving.hpp"

#include <malloc.h>
#include <pthread.h>
#include <signal.h>

#include <thread>

#include "shell/application.hpp"
#include "shell/browser.hpp"
#include "shell/catalogues_in_use.hpp"
#include "shell/housekeeping.hpp"
#include "shell/page.hpp"
#include "shell/server.hpp"
#include "shell/watcher.hpp"

namespace brae::shell {
namespace {

//! glibc gives every thread that allocates its own arena and keeps freed memory
//! there; two arenas keep the memory of large uploads from piling up per worker.
constexpr int kMallocArenas = 2;

}  // namespace

int serve(const ServeOptions& options, std::ostream& out) {
  mallopt(M_ARENA_MAX, kMallocArenas);

  // Block the stop signals in every thread; the signal thread takes them.
  sigset_t stop_signals;
  sigemptyset(&stop_signals);
  sigaddset(&stop_signals, SIGINT);
  sigaddset(&stop_signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);

  std::unique_ptr<Application> app;
  std::unique_ptr<Server> server;
  try {
    app = create_app();
    server = std::make_unique<Server>(*app);
    server->bind(kServeHost, options.port);
  } catch (const std::exception& error) {
    print_error_chain(out, "al iniciar el programa", error);
    out << "El programa no puede iniciarse." << std::endl;
    return 1;
  }

  out << catalogues_in_use_line(app->catalogues.identity) << std::endl;
  // Told before the address is shown: a serving process killed from then on is
  // one that has served, and is started again.
  tell_watcher_serving();
  const std::string address = page_address(server->port());
  out << "Valorador BRAE sirviendo en " << address
      << " (si el navegador no se abre, escriba esa dirección). Pulse Ctrl+C para terminar."
      << std::endl;

  if (options.open_browser) {
    std::thread([address] {
      std::this_thread::sleep_for(kBrowserDelay);
      open_browser(address);
    }).detach();
  }

  // A joining thread: should listening fail with an exception, the signal
  // thread is told to stop and joined on the way out instead of aborting.
  std::jthread signal_thread([&](std::stop_token stop) {
    const timespec tick{0, 200 * 1000 * 1000};
    while (!stop.stop_requested()) {
      if (sigtimedwait(&stop_signals, nullptr, &tick) > 0) {
        server->stop();
        return;
      }
    }
  });

  const bool served = server->listen();
  signal_thread.request_stop();
  signal_thread.join();

  remove_scratch_folder_if_empty(data_folder(app->config));
  out << "Servidor detenido." << std::endl;
  return served ? 0 : 1;
}

}  // namespace brae::shell
