// The one place where the substitute host sets the module's globals: code
// linked with the module's objects attaches a host without loading a library.
// qexhost links the module's code for the plan report, whose paths reach no
// host service and never attach one; a loaded module has globals of its own.
#include "host/host.hpp"

namespace qexhost {

void Host::attach_directly() {
  activate();
  vorlanx::current_host = &context_;
}

}  // namespace qexhost
