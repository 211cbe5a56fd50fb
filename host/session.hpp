// A module loaded from its file, started with mcn_main and registered as the
// host does, and the evaluation of its functions by name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "host/host.hpp"
#include "module/host_records.hpp"
#include "module/image_information.hpp"

namespace qexhost {

struct RegisteredFunction {
  std::string name;
  int argument_count = 0;
  std::vector<uint32_t> argument_kinds;  // 2 text, 1 number
  vorlanx::EvaluationRoutine entry = nullptr;
};

// A module loaded from a file (dlopen, or LoadLibrary in the Windows build),
// started with mcn_main and registered with request types 1 and 2.
class Session {
 public:
  explicit Session(Host& host) : host_(host) {}
  ~Session();
  // false with a message on any failure (file, load, symbol, block,
  // registration). A bare file name is a file in the current directory;
  // the file is checked (host/module_file.hpp) before the loader sees it.
  bool start(const std::string& path, std::string* error);
  const vorlanx::ImageInformationBlock* image_information() const { return block_; }
  const std::vector<RegisteredFunction>& functions() const { return functions_; }
  const RegisteredFunction* find(const std::string& name) const;
  // `name` must be registered (see find), with the arguments of ZELD.
  Evaluation evaluate(const std::string& name, const ZeldArguments& arguments);
  void evaluate_run(const std::string& name, const ZeldArguments* calls, size_t count,
                    Evaluation* evaluations);

 private:
  Host& host_;
  void* library_ = nullptr;
  const vorlanx::ImageInformationBlock* block_ = nullptr;
  std::vector<RegisteredFunction> functions_;
};

}  // namespace qexhost
