#include "tools/accuracy/accuracy.hpp"

namespace accuracy {

namespace {
std::multimap<std::string, RowMaker>& makers() {
  static std::multimap<std::string, RowMaker> all;
  return all;
}
}  // namespace

Registration::Registration(const std::string& order, RowMaker maker) {
  makers().emplace(order, std::move(maker));
}

const std::multimap<std::string, RowMaker>& registered() { return makers(); }

}  // namespace accuracy
