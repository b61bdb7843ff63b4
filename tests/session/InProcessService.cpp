/*
 * Every call goes to one CLiveService owned by Impl, so code that includes the class's header does
 * not pull in LiveService.h.
 */
#include "InProcessService.h"

#include "LiveService.h"

struct CInProcessService::Impl {
    CLiveService service;
};

CInProcessService::CInProcessService() : m_impl(new Impl) {}
// Defaulted here, where Impl is complete; in the header the unique_ptr could not delete it.
CInProcessService::~CInProcessService() = default;
bool CInProcessService::Start(std::string& error) { return m_impl->service.Start(0, error); }
void CInProcessService::Stop() { m_impl->service.Stop(); }
std::string CInProcessService::BaseUrl() const { return m_impl->service.BaseUrl(); }
int CInProcessService::Port() const { return m_impl->service.Port(); }

size_t CInProcessService::Refreshes() const {
    return m_impl->service.Requests().Read(0, "/pcapi/refreshapplylist.php")["requests"].size();
}
