#include "core/sync/sync_http.h"
#include <stdexcept>
namespace velto::sync_http {
QCoro::Task<Answer> get(QString, QVariantMap) { throw std::runtime_error("x"); co_return {}; }
QCoro::Task<Answer> post(QString, QJsonObject) { throw std::runtime_error("x"); co_return {}; }
QCoro::Task<Answer> put(QString, QJsonObject) { throw std::runtime_error("x"); co_return {}; }
QCoro::Task<Reason> describeFailure(std::exception_ptr) { co_return {}; }
}
