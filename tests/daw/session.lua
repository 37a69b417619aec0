-- Tonvela in an Ardour session, driven by Ardour's headless Lua tool on its Dummy backend:
--
--   ardour7-lua session.lua create SESSION_DIR NAME
--     makes a session with one stereo track holding, in order, a generating probe, Tonvela
--     twice and a checking probe (tonvela_probe.lua), and a loop range, and saves it.
--   ardour7-lua session.lua play SESSION_DIR NAME
--     opens the session, plays it, shows that the checking probe notices a changed signal,
--     and saves it.
--
-- Playing rolls, relocates while rolling, locates while stopped and loops; meanwhile the
-- checking probe compares every sample that leaves the second Tonvela with what the
-- generating probe sent into the first. Any failed check ends the script with an error.
-- Each run opens one session only: ardour7-lua 7.3 can crash when it opens a second one.

local mode, dir, name = arg[1], arg[2], arg[3]

local TRACK = "Chords"
local PROBE = "Tonvela Test Probe"
local LOOP_NAME = "TonvelaLoop"
local RATE = 48000
local LOOP_START, LOOP_END = 4 * RATE, 5 * RATE
local RELOCATE_TO = 60 * RATE -- far enough that rolling there without the relocation takes longer than the wait
local UI = ARDOUR.TransportRequestSource.TRS_UI

local function log (...)
	print ("[daw]", ...)
	io.stdout:flush ()
end

local function check (condition, message)
	if not condition then
		error ("FAIL: " .. message, 0)
	end
end

-- Polls instead of sleeping for a fixed time, so that a slow machine only takes longer.
local function wait_for (what, seconds, predicate)
	local deadline = ARDOUR.LuaAPI.monotonic_time () + seconds * 1e6
	while not predicate () do
		check (ARDOUR.LuaAPI.monotonic_time () < deadline,
			string.format ("waited %d s for %s (transport at sample %d, %s)", seconds, what,
				Session:transport_sample (), Session:transport_rolling () and "rolling" or "stopped"))
		ARDOUR.LuaAPI.usleep (10000)
	end
end

local function session_file ()
	return dir .. "/" .. name .. ".ardour"
end

local function save ()
	check (Session:save_state ("", false, false, false, false, false) == 0, "Ardour could not save " .. session_file ())
	log ("saved " .. session_file ())
end

local function stats (probe)
	local a = probe:to_insert ():plugin (0):to_luaproc ():shmem ():to_int (0):array ()
	return { seen = a[1], different = a[2], first_at = a[3], rolling = a[4], first_channel = a[5], first_found = a[6] }
end

local function is_probe (processor, checking)
	return processor:name () == PROBE and (ARDOUR.LuaAPI.get_processor_param (processor, 0) > 0) == checking
end

local function is_tonvela (processor)
	local insert = processor:to_insert ()
	if insert:isnil () or insert:type () ~= ARDOUR.PluginType.VST3 then
		return false
	end
	local plugin = insert:plugin (0)
	return plugin:name () == "Tonvela" and plugin:maker () == "Quillmere"
		and insert:input_streams ():n_audio () == 2 and insert:output_streams ():n_audio () == 2
end

-- The track's plug-ins, checked to be exactly: generating probe, Tonvela, Tonvela, checking probe.
local function chain ()
	local track = Session:route_by_name (TRACK)
	check (not track:isnil (), "no track " .. TRACK)
	local plugins, names = {}, {}
	local i = 0
	while true do
		local processor = track:nth_plugin (i)
		if processor:isnil () then
			break
		end
		plugins[#plugins + 1] = processor
		names[#names + 1] = processor:name ()
		i = i + 1
	end
	check (#plugins == 4 and is_probe (plugins[1], false) and is_tonvela (plugins[2]) and is_tonvela (plugins[3])
		and is_probe (plugins[4], true),
		"the track's plug-ins are [" .. table.concat (names, ", ") .. "], not the two probes around two Tonvela VST3 instances")
	return { generator = plugins[1], checker = plugins[4] }
end

local function open ()
	check (load_session (dir, name) ~= nil, "Ardour could not open " .. session_file ())
	local unknown = {}
	for processor in Session:unknown_processors ():iter () do
		unknown[#unknown + 1] = processor
	end
	check (#unknown == 0, "Ardour could not load these plug-ins: " .. table.concat (unknown, ", "))
	local loop = Session:locations ():auto_loop_location ()
	check (loop ~= nil and loop:start ():samples () == LOOP_START and loop:_end ():samples () == LOOP_END,
		"the session has no loop range from sample " .. LOOP_START .. " to " .. LOOP_END)
	log ("opened " .. session_file () .. " on the " .. AudioEngine:current_backend_name () .. " backend")
	return chain ()
end

local function new_probe (checking)
	local probe = ARDOUR.LuaAPI.new_luaproc (Session, PROBE)
	check (not probe:isnil (), "Ardour has no Lua DSP script named " .. PROBE)
	ARDOUR.LuaAPI.set_processor_param (probe, 0, checking and 1 or 0)
	return probe
end

local function new_tonvela ()
	local tonvela = ARDOUR.LuaAPI.new_plugin (Session, "Tonvela", ARDOUR.PluginType.VST3, "")
	check (not tonvela:isnil (), "Ardour knows no VST3 plug-in named Tonvela: did its scanner index ~/.vst3/Tonvela.vst3?")
	return tonvela
end

-- Ardour's Lua interface can add a range but not mark it as the loop, which the session file does with a flag.
local function make_loop_range ()
	local file = assert (io.open (session_file (), "rb"))
	local xml = file:read ("a")
	file:close ()
	local patched, count = xml:gsub ('(<Location [^>]-name="' .. LOOP_NAME .. '"[^>]-flags=")IsRangeMarker(")', "%1IsAutoLoop%2")
	check (count == 1, "no range " .. LOOP_NAME .. " in " .. session_file ())
	file = assert (io.open (session_file (), "wb"))
	file:write (patched)
	file:close ()
end

local function create ()
	check (create_session (dir, name, RATE) ~= nil, "Ardour could not create a session in " .. dir)
	check (AudioEngine:current_backend_name ():find ("Dummy") ~= nil, "the engine runs on " .. AudioEngine:current_backend_name () .. ", not the Dummy backend")

	local tracks = Session:new_audio_track (2, 2, nil, 1, TRACK, -1, ARDOUR.TrackMode.Normal, true)
	check (tracks:size () == 1, "Ardour could not add a track")
	local track = tracks:front ()
	check (track:n_inputs ():n_audio () == 2 and track:n_outputs ():n_audio () == 2, "the new track is not stereo")

	-- Added while the track is off, so that both probes start counting on the same block.
	track:set_active (false, nil)
	for index, processor in ipairs ({ new_probe (false), new_tonvela (), new_tonvela (), new_probe (true) }) do
		check (track:add_processor_by_index (processor, index - 1, nil, true) == 0,
			"Ardour could not add " .. processor:name () .. " to the track")
	end
	track:set_active (true, nil)

	local range = Session:locations ():add_range (Temporal.timepos_t (LOOP_START), Temporal.timepos_t (LOOP_END))
	range:set_name (LOOP_NAME)
	chain ()
end

local function play (probes)
	local before = stats (probes.checker)
	wait_for ("the engine to run the track", 10, function () return stats (probes.checker).seen > before.seen end)

	Session:request_roll (UI)
	wait_for ("the transport to roll for a second", 20, function ()
		return Session:transport_rolling () and Session:transport_sample () >= RATE
	end)
	log ("rolled to sample " .. Session:transport_sample ())

	Session:request_locate (RELOCATE_TO, false, ARDOUR.LocateTransportDisposition.RollIfAppropriate, UI)
	wait_for ("the transport to relocate and roll on", 30, function ()
		local at = Session:transport_sample ()
		return Session:transport_rolling () and at >= RELOCATE_TO + RATE / 2 and at < RELOCATE_TO + 10 * RATE
	end)
	log ("relocated while rolling, now at sample " .. Session:transport_sample ())

	Session:request_stop (false, false, UI)
	wait_for ("the transport to stop", 20, function () return Session:transport_stopped () end)
	Session:request_locate (LOOP_START - RATE, false, ARDOUR.LocateTransportDisposition.MustStop, UI)
	wait_for ("a locate while stopped", 20, function ()
		return Session:transport_stopped () and Session:transport_sample () == LOOP_START - RATE
	end)
	log ("stopped and located to sample " .. Session:transport_sample ())

	local passes, last = 0, Session:transport_sample ()
	Session:request_play_loop (true, true)
	wait_for ("two passes through the loop", 30, function ()
		local at = Session:transport_sample ()
		if Session:transport_rolling () and at < last then
			passes = passes + 1
		end
		last = at
		check (not Session:transport_rolling () or (at >= LOOP_START and at <= LOOP_END) or passes == 0,
			"the looping transport left the loop range, at sample " .. at)
		return passes >= 2
	end)
	Session:request_play_loop (false, false)
	Session:request_stop (false, false, UI)
	wait_for ("the transport to stop after looping", 20, function () return Session:transport_stopped () end)
	log ("looped " .. passes .. " times and stopped")

	local after = stats (probes.checker)
	local rolled = after.rolling - before.rolling
	check (after.different == 0, string.format (
		"audio changed on its way through Tonvela: %d samples differ (of %d per channel); the first is sample %d of channel %d, found %d/32768",
		after.different, after.seen, after.first_at, after.first_channel, after.first_found))
	check (rolled >= 3 * RATE, "the checking probe saw only " .. rolled .. " samples while the transport rolled")
	log (string.format ("audio passed unchanged: %d samples per channel checked, %d of them while rolling", after.seen, after.rolling))
end

-- The checking probe must notice a signal that is not the generated one, or its silence would prove nothing.
local function check_the_checker (probes)
	local different = stats (probes.checker).different
	probes.generator:deactivate ()
	wait_for ("the checking probe to notice the generator's absence", 10, function ()
		return stats (probes.checker).different > different
	end)
	probes.generator:activate ()
	log ("the checking probe notices a changed signal")
end

check ((mode == "create" or mode == "play") and dir and name, "usage: session.lua create|play SESSION_DIR NAME")

local function open_and_play ()
	local probes = open ()
	play (probes)
	check_the_checker (probes)
end

if mode == "create" then
	create ()
else
	open_and_play ()
end

-- Nothing may hold a track or a plug-in once the session closes: the Lua state would
-- destroy it after the engine, when it exits, and crash. Their holders above have returned.
collectgarbage ()
save ()
close_session ()

if mode == "create" then
	make_loop_range ()
end

log (mode .. ": all checks passed")
