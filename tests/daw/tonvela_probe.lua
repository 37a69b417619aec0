ardour {
	["type"]    = "dsp",
	name        = "Tonvela Test Probe",
	category    = "Utility",
	license     = "GPL-3.0-or-later",
	author      = "Quillmere",
	description = [[DAW test probe. Generating, it replaces the audio with a known stereo signal;
checking, it compares the audio that reaches it with that signal and counts the samples that differ.
Both count the samples they process, so a pair placed around other plug-ins on one track stays in step.]]
}

-- Shared memory, read by the session script: the counters below, as integers.
local SEEN, DIFFERENT, FIRST_AT, ROLLING, FIRST_CHANNEL, FIRST_FOUND = 1, 2, 3, 4, 5, 6

function dsp_ioconfig ()
	return { { audio_in = 2, audio_out = 2 } }
end

function dsp_params ()
	return { { ["type"] = "input", name = "Check", min = 0, max = 1, default = 0, toggled = true } }
end

function dsp_configure (ins, outs)
	self:shmem ():allocate (8)
	self:shmem ():clear ()
end

-- Sample k of channel c: a hash of both, on a 1/32768 grid so that every value is exact in a float.
-- The channels differ, so a swap shows as well as a change of level or a shift in time.
local function value (k, c)
	local x = ((k * 2 + c) * 0x9E3779B1) & 0xffffffff
	x = x ~ (x >> 16)
	x = (x * 0x85EBCA6B) & 0xffffffff
	x = x ~ (x >> 13)
	return ((x & 0xffff) - 32768) / 32768
end

local processed = 0

function dsp_run (ins, outs, n_samples)
	local stats = self:shmem ():to_int (0):array ()
	local checking = CtrlPorts:array ()[1] > 0

	for c = 1, 2 do
		if checking then
			local audio = ins[c]:array ()
			for i = 1, n_samples do
				local found = audio[i]
				if found ~= value (processed + i - 1, c) then
					if stats[DIFFERENT] == 0 then
						stats[FIRST_AT] = processed + i
						stats[FIRST_CHANNEL] = c
						stats[FIRST_FOUND] = math.floor (found * 32768 + 0.5)
					end
					stats[DIFFERENT] = stats[DIFFERENT] + 1
				end
			end
			if ins[c] ~= outs[c] then
				ARDOUR.DSP.copy_vector (outs[c], ins[c], n_samples)
			end
		else
			local audio = outs[c]:array ()
			for i = 1, n_samples do
				audio[i] = value (processed + i - 1, c)
			end
		end
	end

	processed = processed + n_samples
	stats[SEEN] = stats[SEEN] + n_samples
	if Session:transport_rolling () then
		stats[ROLLING] = stats[ROLLING] + n_samples
	end
end
