#pragma once
// The toolkit's spinner taking a typed value only when the input is accepted (Enter, or the edit box
// losing activation) instead of at every key. The framework's numeric settings are these.

#include <CEGUI/widgets/Spinner.h>

#include "daxo_export.h"

namespace daxo {

class DAXO_EXPORT Spinner : public CEGUI::Spinner {
public:
    static const CEGUI::String WidgetTypeName;

    Spinner(const CEGUI::String& type, const CEGUI::String& name);
    ~Spinner() override;

    // The toolkit's components, then the edit box's text no longer drives the value as it changes.
    void initialiseComponents() override;

protected:
    // Decimal numbers are read and written with a point whatever locale the host set ("1.5", not "1,5",
    // which the edit box's validation would refuse); other modes are the toolkit's.
    double getValueFromText() const override;
    CEGUI::String getTextFromValue() const override;

private:
    // Takes the edit box's text as the value and puts the caret at the start.
    bool handleEditTextAccept(const CEGUI::EventArgs& args);
};

}  // namespace daxo
