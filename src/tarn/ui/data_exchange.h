#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

class QWidget;

namespace tarn {

// Moves a dialog's data into its controls when it opens, or reads the controls back with
// validation on OK. Each step names its control by template id; a failed step has already told
// the user why and put the focus on the control, and the caller stops at it.
class DataExchange {
public:
    DataExchange(QWidget& dialog, bool saveAndValidate);

    bool IsSaving() const { return m_bSaveAndValidate; }

    // A check box: checked for any non-zero flag; read back as 1 or 0.
    void Check(int id, std::int32_t& flag);

    // An edit box limited to maxBytes bytes of the multibyte text. Opening limits what can be
    // typed; reading refuses a longer text, which can only have come from elsewhere.
    bool Text(int id, std::string& text, std::size_t maxBytes);

    // An edit box holding an unsigned decimal number within minimum and maximum. Opening shows
    // the value as it is, even out of range.
    bool Number(int id, std::uint32_t& value, std::uint32_t minimum, std::uint32_t maximum);

    // Shows the message as a warning, then gives the control the focus with all its text
    // selected. Returns false so that a step can end with it.
    bool Fail(int id, std::string_view message);

private:
    QWidget& m_dialog;
    bool m_bSaveAndValidate;
};

} // namespace tarn
