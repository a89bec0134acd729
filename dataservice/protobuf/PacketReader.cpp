/*
 * Cuts a TCP byte stream into whole packets with a small state machine. A caller fills the buffer
 * from Wanted and reports the count to Advance, which goes on to the next part once the current
 * one is full; Feed runs the same loop over bytes already in memory. A finished packet waits in a
 * single slot, so it has to be taken before the next one completes.
 */
#include "dataservice/protobuf/PacketReader.h"

#include "dataservice/protobuf/InflateZlib.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace norvane::tessel::comm {

boost::asio::mutable_buffer PacketReader::Wanted()
{
    boost::asio::mutable_buffer whole;
    switch (step_) {
    case Step::Magic:
        whole = boost::asio::buffer(magic_);
        break;
    case Step::Header:
        whole = packet_->HeaderBytes();
        break;
    case Step::Body:
        whole = boost::asio::buffer(packet_->body);
        break;
    case Step::Broken:
        return {};
    }
    // Adding filled_ skips the bytes that have already arrived: with 10 bytes of a 16-byte part
    // filled, the buffer covers the last 6.
    return whole + filled_;
}

PacketReader::Result PacketReader::Advance(std::size_t count)
{
    if (step_ == Step::Broken) {
        return Result::Broken;
    }
    filled_ += count;
    if (Wanted().size() > 0) {
        return Result::NeedMore;
    }
    filled_ = 0;
    switch (step_) {
    case Step::Magic:
        if (magic_ == kThMagic) {
            packet_ = std::make_shared<TcpCommPacketTh>();
        } else if (magic_ == kTkMagic) {
            packet_ = std::make_shared<TcpCommPacketTk>();
        } else {
            step_ = Step::Broken;
            return Result::Broken;
        }
        step_ = Step::Header;
        return Result::NeedMore;
    case Step::Header: {
        const std::uint32_t length = packet_->BodyLength();
        // An empty body has no bytes to wait for, so the packet is finished now. Otherwise Feed
        // would hold it back until another segment came.
        if (length == 0) {
            return Finish();
        }
        // The length comes from the stream, so it is checked before resize allocates that much.
        if (length > kMaxBodyLength) {
            step_ = Step::Broken;
            packet_.reset();
            return Result::Broken;
        }
        packet_->body.resize(length);
        step_ = Step::Body;
        return Result::NeedMore;
    }
    case Step::Body:
        return Finish();
    case Step::Broken:
        break;
    }
    return Result::Broken;
}

PacketReader::Result PacketReader::Finish()
{
    if (auto* tk = dynamic_cast<TcpCommPacketTk*>(packet_.get());
        tk != nullptr && tk->header.flags.value() == kCompressedFlags && !tk->body.empty()) {
        std::string inflated;
        if (InflateZlib(tk->body, inflated)) {
            // The body and both header lengths change together, so that the header keeps
            // describing the body it stands with.
            tk->body = std::move(inflated);
            tk->header.length = static_cast<std::uint32_t>(tk->body.size());
            tk->header.originalLength = static_cast<std::uint32_t>(tk->body.size());
        }
    }
    complete_ = std::move(packet_);
    step_ = Step::Magic;
    return Result::Packet;
}

std::shared_ptr<TcpCommPacket> PacketReader::TakePacket()
{
    return std::move(complete_);
}

bool PacketReader::Feed(std::string_view bytes, const std::function<void(std::shared_ptr<TcpCommPacket>)>& dispatch)
{
    while (!bytes.empty()) {
        // A broken reader wants nothing and has no buffer to copy into.
        if (step_ == Step::Broken) {
            return false;
        }
        const boost::asio::mutable_buffer wanted = Wanted();
        const std::size_t count = std::min(wanted.size(), bytes.size());
        std::memcpy(wanted.data(), bytes.data(), count);
        bytes.remove_prefix(count);
        switch (Advance(count)) {
        case Result::Broken:
            return false;
        case Result::Packet:
            dispatch(TakePacket());
            break;
        case Result::NeedMore:
            break;
        }
    }
    return step_ != Step::Broken;
}

}  // namespace norvane::tessel::comm
