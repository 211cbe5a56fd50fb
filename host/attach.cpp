// The one place where the substitute host touches the module's globals: code
// linked with the module's objects attaches a host without loading a library.
// Kept apart so that qexhost itself links none of the module's objects.
#include "host/host.hpp"

namespace qexhost {

void Host::attach_directly() {
  activate();
  vorlanx::current_host = &context_;
}

}  // namespace qexhost
