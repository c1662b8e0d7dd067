#include "tarn/ui/data_exchange.h"

#include "tarn/ui/dialog_layout.h"
#include "tarn/ui/message_box.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QValidator>
#include <algorithm>
#include <charconv>

namespace tarn {

namespace {

constexpr std::string_view NUMBER_FORMAT_MESSAGE = "整数を入力してください。";

std::string NumberRangeMessage(std::uint32_t minimum, std::uint32_t maximum) {
    return std::to_string(minimum) + "から" + std::to_string(maximum) +
           "までの整数を入力してください。";
}

// Counted in bytes because that is what the text occupies once stored.
std::string TextLengthMessage(std::size_t maxBytes) {
    return std::to_string(maxBytes) + "バイト以内で入力してください。";
}

// Refuses an edit that would make the text longer than the limit. A text that is already
// longer (set from the program) can still be edited: the line edit undoes only changes that
// turn acceptable text into refused text.
class ByteLengthValidator : public QValidator {
public:
    ByteLengthValidator(std::size_t maxBytes, QObject* parent)
        : QValidator(parent), m_maxBytes(maxBytes) {}

    std::size_t MaxBytes() const { return m_maxBytes; }

    State validate(QString& input, int& /*pos*/) const override {
        return input.toStdString().size() <= m_maxBytes ? Acceptable : Invalid;
    }

private:
    std::size_t m_maxBytes;
};

void LimitBytes(QLineEdit& edit, std::size_t maxBytes) {
    const auto* current = dynamic_cast<const ByteLengthValidator*>(edit.validator());
    if (current != nullptr && current->MaxBytes() == maxBytes) {
        return;
    }
    edit.setValidator(new ByteLengthValidator(maxBytes, &edit));
    delete current;
}

bool IsDigits(std::string_view text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

} // namespace

DataExchange::DataExchange(QWidget& dialog, bool saveAndValidate)
    : m_dialog(dialog), m_bSaveAndValidate(saveAndValidate) {}

void DataExchange::Check(int id, std::int32_t& flag) {
    auto* button = FindControl<QAbstractButton>(m_dialog, id);
    if (m_bSaveAndValidate) {
        flag = button->isChecked() ? 1 : 0;
    } else {
        button->setChecked(flag != 0);
    }
}

bool DataExchange::Text(int id, std::string& text, std::size_t maxBytes) {
    auto* edit = FindControl<QLineEdit>(m_dialog, id);
    if (!m_bSaveAndValidate) {
        LimitBytes(*edit, maxBytes);
        edit->setText(QString::fromStdString(text));
        return true;
    }
    std::string typed = edit->text().toStdString();
    if (typed.size() > maxBytes) {
        return Fail(id, TextLengthMessage(maxBytes));
    }
    text = std::move(typed);
    return true;
}

bool DataExchange::Number(int id, std::uint32_t& value, std::uint32_t minimum,
                          std::uint32_t maximum) {
    auto* edit = FindControl<QLineEdit>(m_dialog, id);
    if (!m_bSaveAndValidate) {
        edit->setText(QString::number(value));
        return true;
    }
    const std::string typed = edit->text().trimmed().toStdString();
    if (!IsDigits(typed)) {
        return Fail(id, NUMBER_FORMAT_MESSAGE);
    }
    std::uint32_t number = 0;
    const auto [end, error] = std::from_chars(typed.data(), typed.data() + typed.size(), number);
    // Too many digits for the type is a number out of range, not a malformed one.
    if (error != std::errc() || number < minimum || number > maximum) {
        return Fail(id, NumberRangeMessage(minimum, maximum));
    }
    value = number;
    return true;
}

bool DataExchange::Fail(int id, std::string_view message) {
    ShowMessageBox(&m_dialog, message, MessageIcon::Warning);
    QWidget* control = FindControl(m_dialog, id);
    control->setFocus(Qt::OtherFocusReason);
    if (auto* edit = qobject_cast<QLineEdit*>(control)) {
        edit->selectAll();
    }
    return false;
}

} // namespace tarn
