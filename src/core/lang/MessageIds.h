#pragma once
// The names of the message-table entries that the program shows. The value is the entry's
// index, the key of the language files, so a value never changes once shipped; entries the
// program does not show have no name. Runs that the windows index (step labels, the octets
// of an address, the columns of a grid, the checks of a row) are named by their first entry:
// the n-th one is `Msg::First + n`.

namespace marvex {

enum class Msg : int {
    // Main window
    MainBegin = 0,
    MainStep1 = 1, // Step 1 .. Step 8 follow one another
    MainNoConfiguration = 9,
    MainNoConfigurationHint = 10,
    MainOpenedConfiguration = 11, // followed by the configuration's name
    MainInfoHint = 12,
    MainOptionsHint = 13,
    MainCloseHint = 14,
    MainNewConfiguration = 15,
    MainOpenConfiguration = 16,
    MainUpdateDevice = 17,
    ProjectNotValid = 18,
    MainNewVersion = 19,
    MainSetCommunication = 20,
    MainSetAccess = 21,
    MainProfibusGsd = 22,
    MainNewConfigurationHint = 170,
    MainOpenConfigurationHint = 171,
    MainSetCommunicationHint = 172,
    MainSetAccessHint = 174,
    MainProfibusGsdHint = 175,
    MainUpdateDeviceHint = 176,

    // New configuration
    NewConfigurationCaption = 25,
    NewConfigurationDescription = 26,
    NewConfigurationName = 27,
    NewConfigurationOk = 28,
    NewConfigurationCancel = 29,
    NameNotValid = 30,
    NameFolderExists = 31,
    NameEmpty = 32,
    NewConfigurationNameHint = 177,
    NewConfigurationOkHint = 178,
    NewConfigurationCancelHint = 179,

    // Open configuration
    OpenConfigurationCaption = 33,
    OpenConfigurationDescription = 34,
    OpenConfigurationList = 35,
    OpenConfigurationOk = 36,
    OpenConfigurationCancel = 37,
    OpenConfigurationListHint = 180,
    OpenConfigurationOkHint = 181,
    OpenConfigurationCancelHint = 182,

    // Software options
    OptionsCaption = 38,
    OptionsDescription = 39,
    OptionsLanguageTab = 40,
    OptionsConnectionTab = 41,
    OptionsSelectedLanguage = 42, // followed by the language
    OptionsPage = 43,             // OptionsPage + page + OptionsPageOf + page count
    OptionsPageOf = 44,
    OptionsPrevious = 45,
    OptionsNext = 46,
    OptionsEnableInternet = 47,
    OptionsCheckUpdateAtStart = 48,
    OptionsCheckUpdate = 49,
    OptionsOk = 50,
    OptionsCancel = 51,
    OptionsNewVersion = 52,
    OptionsNoUpdate = 53,
    // ChangeLanguageFrom + language + ChangeLanguageTo + language + ChangeLanguageEnd
    OptionsChangeLanguageFrom = 54,
    OptionsChangeLanguageTo = 55,
    OptionsChangeLanguageEnd = 56,

    // Update over Ethernet
    EthernetUpdateCaption = 57,
    EthernetUpdateAddress = 58, // followed by the device's name
    EthernetUpdateCheckConnection = 59,
    EthernetUpdatePing = 60,
    EthernetUpdateCancel = 61,
    EthernetUpdateNext = 62,
    EthernetUpdateOptions = 63,
    EthernetUpdateFirmware = 64,
    EthernetUpdateReadFirmware = 65,
    EthernetUpdateConfiguration = 66,
    EthernetUpdateReadConfiguration = 67,
    EthernetUpdateExecute = 68,
    PingDeviceFound = 69,
    PingDeviceNotFound = 70,
    PingCheckAddress = 71,
    DeviceNotFoundInNetwork = 72,
    EthernetUpdateAddressHint1 = 341, // one hint per octet
    EthernetUpdatePingHint = 345,
    EthernetUpdateCancelHint = 346,
    EthernetUpdateNextHint = 347,
    EthernetUpdateFirmwareHint = 348, // then the hints of the other three boxes
    EthernetUpdateExecuteHint = 352,

    // Update over the serial port
    SerialUpdateCaption = 73,
    SerialUpdateDescription = 74,
    SerialUpdateSteps = 75,
    SerialUpdateStep1 = 76, // the four steps follow one another
    SerialUpdateRefreshPorts = 80,
    SerialUpdateOptions = 81,
    SerialUpdateFirmware = 82,
    SerialUpdateReadFirmware = 83,
    SerialUpdateConfiguration = 84,
    SerialUpdateReadConfiguration = 85,
    SerialUpdateCancel = 86,
    SerialUpdateNext = 87,
    SerialUpdateExecute = 88,
    SerialUpdateNoPort = 89,
    SerialUpdatePortHint = 333,
    SerialUpdateCancelHint = 334,
    SerialUpdateNextHint = 335,
    SerialUpdateFirmwareHint = 336, // then the hints of the other three boxes
    SerialUpdateExecuteHint = 340,

    // Set Communication
    ParGenCaption = 90,
    ParGenDescription = 91,
    ParGenOk = 92,
    ParGenCancel = 93,
    ParGenSelectDevice = 94,
    ParGenProfibusGroup = 97,
    ParGenProfibusId = 98,
    ParGenProfibusBaud = 99,
    ParGenProfibusBytesIn = 100,
    ParGenProfibusBytesOut = 101,
    ParGenCollapse = 108,
    ParGenExpand = 109,
    ParGenPortRange = 122,
    ParGenProfibusIdRange = 123,
    ParGenProfibusBytesInRange = 124,
    ParGenProfibusBytesOutRange = 125,
    ExitWithoutSaving = 126,
    ParGenDeviceWithJumper = 183,
    ParGenDeviceWithDipSwitch = 184,
    ParGenMasterGroup = 185,
    ParGenMasterIp = 186,
    ParGenMasterSubnet = 187,
    ParGenMasterGateway = 188,
    ParGenMasterPort = 189,
    ParGenMasterKeepSocket = 190,
    ParGenMasterTimeOut = 191,
    ParGenMasterWriteOnChange = 192,
    ParGenMasterCyclicDelay = 193,
    ParGenSelectDeviceHint = 194,
    ParGenProfibusIdHint = 195,
    ParGenProfibusBaudHint = 196,
    ParGenProfibusBytesInHint = 197,
    ParGenProfibusBytesOutHint = 198,
    ParGenMasterIpHint1 = 215, // one hint per octet
    ParGenMasterSubnetHint1 = 219,
    ParGenMasterGatewayHint = 223,
    ParGenMasterGatewayHint1 = 224,
    ParGenMasterPortHint = 228,
    ParGenMasterKeepSocketHint = 229,
    ParGenMasterTimeOutHint = 230,
    ParGenMasterWriteOnChangeHint = 231,
    ParGenMasterCyclicDelayHint = 232,
    ParGenOkHint = 233,
    ParGenCancelHint = 234,
    ParGenMasterIpRange1 = 353, // one check per octet
    ParGenMasterSubnetRange1 = 357,
    ParGenMasterGatewayRange1 = 361,
    ParGenMasterTimeOutRange = 365,
    ParGenMasterCyclicDelayRange = 366,

    // PROFIBUS GSD
    FileExistsOverwrite = 154,
    GsdNeedsCommunication = 155,

    // Set Access
    AccessCaption = 235,
    AccessDescription = 236,
    AccessOk = 237,
    AccessCancel = 238,
    AccessDeleteRow = 239,
    AccessInsertRow = 240,
    AccessCopyRow = 241,
    AccessPasteRow = 242,
    AccessReadTab = 243,
    AccessWriteTab = 244,
    AccessReadHeading = 245,  // column 0 (N), then one heading per field
    AccessReadHint = 259,     // one hint per field, from field 1
    AccessWriteHeading = 272, // column 0 (N), then one heading per field
    AccessWriteHint = 287,    // one hint per field, from field 1
    AccessOkHint = 303,
    AccessCancelHint = 304,
    AccessDeleteRowHint = 305,
    AccessInsertRowHint = 306,
    AccessCopyRowHint = 307,
    AccessPasteRowHint = 308,
    AccessErrorRow = 309,          // followed by the row number and the check's text
    AccessReadCheck1 = 310,        // checks 1..11 of a read row follow one another
    AccessWriteCheck1 = 321,       // checks 1..11 of a write row follow one another
    AccessDeleteRowQuestion = 332, // followed by the row number

    // Texts added after the first 368. Values joined at run time stand in the text as %1, %2,
    // ...; the reason of a failure follows on a line of its own, outside the text.
    AboutCaption = 368,
    AboutSoftwareCode = 369,
    AboutVersion = 370,
    AboutDocumentCode = 371,
    AboutOk = 372,
    OptionsSoftwareSettingsTab = 373,
    OptionsJumpOnEnter = 374,
    OptionsAutoSizeOnDoubleClick = 375,
    SettingsNotSaved = 376,
    SettingsNotRead = 377,
    FileNotKept = 378,
    FileKept = 379,
    ParGenAutoBaudrate = 380,
    ParGenNotSaved = 381,
    AccessPasteNothingCopied = 382,
    AccessPasteWrongSize = 383,
    AccessPasteOverwrite = 384,
    AccessParGenDefaults = 385,
    AccessListTruncated = 386,
    AccessIncompleteFile = 387,
    AccessKeepIncompleteFile = 388,
    AccessSdoNotWritten = 389,
    SdoListMissing = 390,
    SdoRowAttributeMissing = 391,
    SdoRowsPastLimit = 392,
    GsdFileFilter = 393,
    GsdSizeOutOfRange = 394,
    GsdParGenUnreadable = 395,
    GsdNotWritten = 396,
    ImageReadList = 397,
    ImageWriteList = 398,
    ImageNotAnInteger = 399,
    ImageElementMissing = 400,
    ImageElement = 401,
    ImageListMissing = 402,
    ImageAttributeMissing = 403,
    ImageAttribute = 404,
    ImageTooManyRequests = 405,
    ImageTooLarge = 406,
    ImageNotWritten = 407,
    FileNotKeptNamesTaken = 408,
    SettingsNotSavedThisSession = 409,
    WorkspaceNameEmpty = 410,
    WorkspaceNotUsable = 411,
    WorkspaceNotAFolder = 412,
    WorkspaceNotCreated = 413,
    WorkspaceNotWritable = 414,
    // Files refused before they are read (%1 the file, %2 the limit in bytes)
    FileIsFolder = 415,
    FileIsPipe = 416,
    FileIsDevice = 417,
    FileIsSocket = 418,
    FileIsSpecial = 419,
    FileTooLarge = 420,
    AccessRowsPastListEnd = 421, // list (its tab caption), the row ending it, rows left out
    AccessSdoNotRead = 422,
    UpdaterMissing = 423,
    MapInputSummary = 424,  // area size, bytes used, bytes free, overlaps
    MapOutputSummary = 425, // area size, bytes used, bytes free, overlaps
    MapLegend = 426,
    MapOverlap = 427,     // the two rows, the first and last byte
    MapPastEnd = 428,     // the row, the first and last byte past the end
    MapNotWritten = 429,  // the file; the reason follows on the next line
    CsvNotImported = 430, // the file
    CsvAtColumn = 431,    // line, column number, column name, what is wrong there
    CsvAtLine = 432,      // line, what is wrong there
    CsvNotUtf8 = 433,
    CsvNoColumns = 434, // the column names
    CsvUnknownColumn = 435,
    CsvColumnTwice = 436,
    CsvColumnMissing = 437, // the column name
    CsvFieldCount = 438,    // fields of the line, columns of the first line
    CsvOpenQuote = 439,
    CsvAfterQuote = 440,
    CsvTooManyRows = 441, // rows of the file, rows of a list
    CsvNotWritten = 442,  // the file; the reason follows on the next line
    DiffValue = 443,      // where, the field, the value in A, the value in B
    DiffRow = 444,        // the list, the row number
    DiffAdded = 445,      // where, its fields
    DiffRemoved = 446,    // where, its fields
    DiffImage = 447,
    MapByteFree = 448,    // the byte
    MapByte = 449,        // the byte
    MapBytePastEnd = 450, // the byte, the area size
    MapRowFields = 451,   // row, type, slave address, Modbus address, NPoint, Position, Start Bit, Mnemonic
    AccessExportCsv = 452,
    AccessExportCsvHint = 453,
    AccessImportCsv = 454,
    AccessImportCsvHint = 455,
    CsvFileType = 456, // the name of the file type in the file dialogs; Marvex adds (*.csv)
    // The simulator
    SimStateWaiting = 457,
    SimStateAnswered = 458,
    SimStateError = 459,
    SimStateFailed = 460,
    SimStateNotSent = 461,
    SimStateNotRun = 462,
    SimStateStopped = 463,
    SimException = 464,
    SimExceptionIllegalFunction = 465,
    SimExceptionIllegalDataAddress = 466,
    SimExceptionIllegalDataValue = 467,
    SimExceptionServerDeviceFailure = 468,
    SimExceptionAcknowledge = 469,
    SimExceptionServerDeviceBusy = 470,
    SimExceptionMemoryParityError = 471,
    SimExceptionGatewayPathUnavailable = 472,
    SimExceptionGatewayTargetFailed = 473,
    SimExceptionUnknown = 474,
    SimNoAnswer = 475,
    SimConnectionFailed = 476,
    SimAnswerRefused = 477,
    SimPaused = 478,
    SimSubstitutionForm = 479,
    SimRequestName = 480,
    SimNotAnswered = 481,
    SimNoAnswerYet = 482,
    SimFunctionNotRun = 483,
    SimFunctionReadCoils = 484,
    SimFunctionReadInputStatus = 485,
    SimFunctionReadHoldingRegisters = 486,
    SimFunctionReadInputRegisters = 487,
    SimFunctionWriteSingleCoil = 488,
    SimFunctionWriteSingleRegister = 489,
    SimFunctionWriteMultipleCoils = 490,
    SimFunctionWriteMultipleRegisters = 491,
    SimTitle = 492,
    SimStart = 493,
    SimStop = 494,
    SimAllowWrites = 495,
    SimSubstitutions = 496,
    SimSubstitutionFrom = 497,
    SimSubstitutionTo = 498,
    SimAdd = 499,
    SimRemove = 500,
    SimColList = 501,
    SimColRow = 502,
    SimColSlave = 503,
    SimColType = 504,
    SimColAddress = 505,
    SimColPoints = 506,
    SimColState = 507,
    SimColLastAnswer = 508,
    SimColAnswers = 509,
    SimColErrors = 510,
    SimColException = 511,
    SimColData = 512,
    SimInputArea = 513,
    SimOutputArea = 514,
    SimErrorLog = 515,
    SimByteTip = 516,
    SimByteFree = 517,
    SimButton = 518,
    SimWouldSend = 519,
    WorkspaceInUse = 520,              // %1 the workspace folder
    ShippedLanguageNotCopied = 521,    // %1 the shipped folder, %2 the workspace's LANGUAGE
    SimTooFewValues = 522,             // %1 the values answered, %2 the points asked for
    AccessReadCheckModbusRange = 523,  // Address + NPoint past 65536 (check 12), read list
    AccessWriteCheckModbusRange = 524, // the same, write list
    ImageOutOfRange = 525,             // where (401 or 404), the value, the least and the greatest value of its field
    ImageUnknownType = 526,            // where (404), the text, the types of the list
    SimOutsideProtocol = 527,          // points, address, function code, the most points of that function
    CsvXmlCharacter = 528,             // the character (U+0001); follows 431
    AccessXmlCharacter = 529,          // list (its tab caption), row, column heading, the character
    SimMalformedAnswer = 530,          // the fault
    SimFaultProtocolId = 531,          // the protocol id
    SimFaultLength = 532,              // the length field
    SimFaultTransaction = 533,         // the transaction
    SimFaultUnit = 534,                // unit answered, unit asked
    SimFaultFunction = 535,            // function code answered, function code asked
    SimFaultByteCount = 536,           // byte count, points asked, bytes they take
    SimFaultData = 537,                // byte count, bytes of data that follow
    SimFaultSize = 538,                // bytes of the PDU, function code, bytes it has
    SimFaultConfirmation = 539,        // address and value confirmed, address and value sent
    SimConnectionClosed = 540,         // the slave (HOST:PORT), the reason
    SimStalled = 541,
    SimFaultPadding = 542, // the points asked
    SimStateHeld = 543,
    SimConfirmWrites = 544,    // write requests, slaves
    SimUnreadableTarget = 545, // the request (write list, row 2), the reason
    SimReadBackDone = 546,     // write requests, slaves
    SimReadBackNotDone = 547,  // seconds
    SimAnsweredAgain = 548,    // the request, the time since its first error
    SimDurationMs = 549,       // milliseconds
    SimDurationS = 550,        // seconds
    SimDurationMinS = 551,     // minutes, seconds
    SimDurationHMin = 552,     // hours, minutes
    SimStaleTip = 553,         // the time of the last answer
    SimNeverAnsweredTip = 554,
    SimTimesFailed = 555, // the state, times marked failed
    SimSaveLog = 556,
    SimLogSaved = 557, // the file
    SimColMnemonic = 558,
    AccessRowNotSaved = 559, // the row that ends the list
    FileWritten = 560,       // the file
    UpdateBack = 561,        // the options page of both update dialogs goes back to the first page
    UpdateBackHint = 562,
};

// The entry `offset` places after m, for the runs above.
constexpr Msg operator+(Msg m, int offset)
{
    return Msg(int(m) + offset);
}

} // namespace marvex
