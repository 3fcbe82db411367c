/*
 * Forwards preview requests to the shared preview object, handing it the caller's services first,
 * so that each call works with the services just passed.
 */
#include "preview/ScenePreviewPort.h"

namespace hf {

void ScenePreviewPort::Initialise3Dview(Services &services)
{
    preview_->UseServices(services);
    preview_->Initialise3Dview();
}

void ScenePreviewPort::Add3Dobject(Ship &, Services &services, int objIndex)
{
    preview_->UseServices(services);
    preview_->Add3Dobject(objIndex);
}

void ScenePreviewPort::showAxes(Services &services)
{
    preview_->UseServices(services);
    preview_->showAxes();
}

} // namespace hf
