#pragma once

// Holds chosen files at a gate once a batch starts reading them, so that a test can act while
// they are in flight, then lets them through.

#include "encoding/encoding_loader.h"
#include "workflows/srt_view_model.h"

#include <condition_variable>
#include <filesystem>
#include <functional>
#include <mutex>

namespace subrook::test {

class DecoderGate {
public:
    /// A decoder that holds the files `holds` picks until `open`, and reads every file as the
    /// program does. The gate must outlive the batch that uses it.
    SRTViewModel::Decoder decoder(std::function<bool(const std::filesystem::path&)> holds) {
        SRTViewModel::Decoder decoder;
        decoder.automatic = [this, holds = std::move(holds)](const std::filesystem::path& file) {
            if (holds(file)) {
                std::unique_lock lock(m_mutex);
                ++m_held;
                m_changed.notify_all();
                m_changed.wait(lock, [&] { return m_open; });
            }
            return EncodingLoader::load(file);
        };
        return decoder;
    }

    /// How many files have reached the gate.
    int held() const {
        const std::lock_guard lock(m_mutex);
        return m_held;
    }

    void open() {
        {
            const std::lock_guard lock(m_mutex);
            m_open = true;
        }
        m_changed.notify_all();
    }

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_held = 0;
    bool m_open = false;
};

} // namespace subrook::test
