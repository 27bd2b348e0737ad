#pragma once

namespace SerialPort {

// The outcome of one link exchange; the command frame turns it into the response envelope.
enum HandleStatus : int {
    handle_none = 0, // nothing recognised, or an idle end
    handle_success = 1,
    handle_time_out = 2,
    handle_no_chip_type = 3, // no chip protocol for the request
    handle_port_error = 4,
    handle_dsp_error = 5,
    handle_channel_lost = 6,
};

} // namespace SerialPort
