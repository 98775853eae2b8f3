#pragma once

// The two kinds of media: pictures and sound.
enum class MediaType { video, audio };
